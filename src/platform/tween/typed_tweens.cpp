// Tracks for the engine's value holders and the helpers that start tweens on them.
#include "platform/tween/typed_tweens.h"

#include <utility>

#include "platform/audio/audio_source.h"
#include "platform/core/handle.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace velmar {
namespace {

Vec4 fromColor(Color c) {
    return {c.r, c.g, c.b, c.a};
}
Color toColor(const Vec4& v) {
    return {v.x, v.y, v.z, v.w};
}

// Each track is handed the object its tween was started on, so the casts are exact.
constexpr TweenTrack kImageFill{
    [](Object& o) { return Vec4(static_cast<Image&>(o).fillAmount(), 0, 0, 0); },
    [](Object& o, const Vec4& v) { static_cast<Image&>(o).setFillAmount(v.x); },
};
constexpr TweenTrack kImageColor{
    [](Object& o) { return fromColor(static_cast<Image&>(o).color()); },
    [](Object& o, const Vec4& v) { static_cast<Image&>(o).setColor(toColor(v)); },
};
constexpr TweenTrack kMaterialColor{
    [](Object& o) { return fromColor(static_cast<Material&>(o).color()); },
    [](Object& o, const Vec4& v) { static_cast<Material&>(o).setColor(toColor(v)); },
};
constexpr TweenTrack kVolume{
    [](Object& o) { return Vec4(static_cast<AudioSource&>(o).volume(), 0, 0, 0); },
    [](Object& o, const Vec4& v) { static_cast<AudioSource&>(o).setVolume(v.x); },
};
constexpr TweenTrack kFieldOfView{
    [](Object& o) { return Vec4(static_cast<Camera&>(o).fieldOfView(), 0, 0, 0); },
    [](Object& o, const Vec4& v) { static_cast<Camera&>(o).setFieldOfView(v.x); },
};

}  // namespace

TweenHandle tweenFill(Image& image, float to, float duration) {
    return Tweens::of(image.world()).trackTo(image, kImageFill, Vec4(to, 0, 0, 0), duration);
}

TweenHandle tweenColor(Image& image, Color to, float duration) {
    return Tweens::of(image.world()).trackTo(image, kImageColor, fromColor(to), duration);
}

TweenHandle tweenVolume(AudioSource& source, float to, float duration) {
    return Tweens::of(source.world()).trackTo(source, kVolume, Vec4(to, 0, 0, 0), duration);
}

TweenHandle tweenFieldOfView(Camera& camera, float to, float duration) {
    return Tweens::of(camera.world()).trackTo(camera, kFieldOfView, Vec4(to, 0, 0, 0), duration);
}

TweenHandle tweenColor(Tweens& tweens, Material& material, Color to, float duration) {
    return tweens.trackTo(material, kMaterialColor, fromColor(to), duration);
}

TweenHandle tweenCount(Text& text, int from, int to, float duration, std::string suffix) {
    // The runner checks the target is alive before every call, so the handle is never
    // empty inside the setter; it is a handle all the same, as everything kept is.
    return Tweens::of(text.world())
        .intTween(&text, from, to, duration,
                  [label = Handle<Text>(&text), suffix = std::move(suffix)](int value) {
                      if (Text* t = label.get()) t->setText(std::to_string(value) + suffix);
                  });
}

}  // namespace velmar
