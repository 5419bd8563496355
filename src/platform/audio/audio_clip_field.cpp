// Reading clip names in scene files against the game's clip library.
#include "platform/audio/audio_clip_field.h"

#include "platform/audio/clip_library.h"

namespace velmar {

void FieldCodec<Handle<AudioClip>>::read(Handle<AudioClip>& v, const nlohmann::json& j,
                                         FieldContext& ctx) {
    v.reset();
    if (j.is_null()) return;
    if (!j.is_string()) ctx.fail("a clip name (a string) or null");
    const std::string& name = j.get_ref<const std::string&>();
    Handle<AudioClip> clip = audioClips().get(name);
    if (!clip) ctx.fail("the name of a clip in the sound library, not \"" + name + "\"");
    v = clip;
}

}  // namespace velmar
