// Scene files name clips by their library name: "clip": "crash_metal", or null for
// none. A list of clips (the crash sounds a car picks from) is ["crash_metal",
// "crash_glass"]. A name the library does not have is an error naming it, so a typo in
// a scene fails the load instead of playing silence.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/field_codec.h"

namespace velmar {

template <>
struct FieldCodec<Handle<AudioClip>> {
    static void read(Handle<AudioClip>& v, const nlohmann::json& j, FieldContext& ctx);
    // Clips are shared assets: a copy plays the same clip.
    static void copy(const Handle<AudioClip>& s, Handle<AudioClip>& d, const Remap&) { d = s; }
};

}  // namespace velmar
