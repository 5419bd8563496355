#include "freemode/free_mode_caption.h"

#include "platform/ui/text.h"
#include "state/global_values.h"

namespace VelmarGame {

namespace {

// `text` with the first `placeholder` replaced by `value` (left as it is without one).
std::string fill(std::string text, const std::string& placeholder, const std::string& value) {
    if (auto at = text.find(placeholder); at != std::string::npos) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

}  // namespace

void FreeModeCaption::reflect(velmar::TypeBuilder<FreeModeCaption>& t) {
    t.field("label", &FreeModeCaption::label);
    t.field("caption", &FreeModeCaption::caption);
    t.field("oneKey", &FreeModeCaption::oneKey);
    t.field("manyKeys", &FreeModeCaption::manyKeys);
}

std::string FreeModeCaption::captionFor(int level) const {
    const int keys = level + 1;  // the level's quota
    const std::string count = keys == 1 ? oneKey : fill(manyKeys, "{}", std::to_string(keys));
    return fill(fill(caption, "{level}", std::to_string(level + 1)), "{keys}", count);
}

// The level is fixed for the scene's life: it changes only with a load.
void FreeModeCaption::start() {
    if (velmar::Text* text = label.get()) text->setText(captionFor(GlobalValues::freeModeLvl));
}

}  // namespace VelmarGame
