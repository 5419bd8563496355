#include "platform/ui/ui_components.h"

#include "platform/ui/button.h"

namespace velmar {

void registerUiComponents(ComponentRegistry& registry) {
    registry.add<Button>("Button");
}

}  // namespace velmar
