// Tweens of the engine's own value holders: image fill and colour (meters, fades of UI
// panels), material colour (a car's paint flashing in the garage), sound volume (fades
// in and out, often unscaled so they run through slow motion and pauses), a camera's
// field of view (widening at a boost) and a text counting up ("47%").
//
// Each starts from the value its target has when the tween begins (after any delay)
// and belongs to that target: Tweens::kill(target) stops it, destroying the target ends
// it quietly. Options chain on the handle as with every tween.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/tween/tween_handle.h"
#include "platform/tween/tweens.h"

namespace velmar {

class AudioSource;
class Camera;
class Image;
class Material;
class Text;

TweenHandle tweenFill(Image& image, float to, float duration);           // fillAmount, 0..1
TweenHandle tweenColor(Image& image, Color to, float duration);          // componentwise, alpha too
TweenHandle tweenVolume(AudioSource& source, float to, float duration);  // 0..1
TweenHandle tweenFieldOfView(Camera& camera, float to, float duration);  // vertical degrees
// A material is a shared asset outside any scene: the world whose tweens run it is named.
TweenHandle tweenColor(Tweens& tweens, Material& material, Color to, float duration);
// The text shows each whole number from `from` to `to` followed by `suffix` ("%").
TweenHandle tweenCount(Text& text, int from, int to, float duration, std::string suffix = "");

}  // namespace velmar
