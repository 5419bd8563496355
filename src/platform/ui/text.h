// Text: a label drawn inside its RectTransform (a score, a prompt, a button caption).
// Drawn while enabled and on an active object below an enabled canvas. The string is
// UTF-8 and kept byte for byte; shaping and wrapping are the renderer's job. The font
// size is in canvas reference units, so labels keep their size relative to the panel
// on any window.
//
// Scene files:
//   "Text": {"text": "Wrecked!", "fontSize": 32, "color": "#ffffff",
//            "horizontalAlign": "center", "verticalAlign": "middle"}
#pragma once

#include <array>
#include <string>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/math.h"
#include "platform/ui/named_enum.h"

namespace velmar {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

template <>
struct EnumNames<HorizontalAlign> {
    static constexpr std::array<EnumEntry<HorizontalAlign>, 3> entries{{
        {HorizontalAlign::Left, "left"},
        {HorizontalAlign::Center, "center"},
        {HorizontalAlign::Right, "right"},
    }};
};

template <>
struct EnumNames<VerticalAlign> {
    static constexpr std::array<EnumEntry<VerticalAlign>, 3> entries{{
        {VerticalAlign::Top, "top"},
        {VerticalAlign::Middle, "middle"},
        {VerticalAlign::Bottom, "bottom"},
    }};
};

class Text : public Behaviour {  // registered as "Text"
public:
    static constexpr int kMinFontSize = 1;  // smaller sizes draw at this size

    static void reflect(TypeBuilder<Text>& t);  // fields and the "SetText" op

    const std::string& text() const { return text_; }  // UTF-8
    void setText(std::string text) { text_ = std::move(text); }
    int fontSize() const;  // reference units, at least kMinFontSize
    void setFontSize(int size) { fontSize_ = size; }
    Color color() const { return color_; }
    void setColor(Color color) { color_ = color; }
    HorizontalAlign horizontalAlign() const { return horizontal_; }
    void setHorizontalAlign(HorizontalAlign a) { horizontal_ = a; }
    VerticalAlign verticalAlign() const { return vertical_; }
    void setVerticalAlign(VerticalAlign a) { vertical_ = a; }
    bool raycastTarget() const { return raycastTarget_; }  // can the pointer hit it
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

private:
    std::string text_;
    int fontSize_ = 14;
    Color color_{0.1f, 0.1f, 0.1f, 1};
    HorizontalAlign horizontal_ = HorizontalAlign::Left;
    VerticalAlign vertical_ = VerticalAlign::Top;
    bool raycastTarget_ = true;
};

}  // namespace velmar
