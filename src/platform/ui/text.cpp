#include "platform/ui/text.h"

#include <algorithm>

namespace velmar {

void Text::reflect(TypeBuilder<Text>& t) {
    t.field("text", &Text::text_);
    t.field("fontSize", &Text::fontSize_, {1, 1000});
    t.field("color", &Text::color_);
    t.field("horizontalAlign", &Text::horizontal_);
    t.field("verticalAlign", &Text::vertical_);
    t.field("raycastTarget", &Text::raycastTarget_);
    t.control("SetText", &Text::setText);
}

int Text::fontSize() const {
    // A stored 0 or negative size reads as kMinFontSize; the field stays unchanged.
    return std::max(fontSize_, kMinFontSize);
}

}  // namespace velmar
