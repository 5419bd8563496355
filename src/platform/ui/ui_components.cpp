#include "platform/ui/ui_components.h"

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid_layout.h"
#include "platform/ui/image.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace velmar {

void registerUiComponents(ComponentRegistry& registry) {
    registry.add<Button>("Button");
    registry.add<Canvas>("Canvas");
    registry.add<GridLayout>("GridLayout");
    registry.add<RectTransform>("RectTransform");
    registry.add<Image>("Image");
    registry.add<Text>("Text");
    registry.add<KeyBinding>("KeyBinding");
}

}  // namespace velmar
