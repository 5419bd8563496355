// Impact sounds (see impact_sound.h): from an impact's speed to a clip and a level.
#include "platform/audio/impact_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/app/random.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"

namespace velmar {

namespace {

// How far along the range from a standstill to kFullImpactSpeed, 0..1 (NaN: 0).
float impactShare(float speed) {
    if (!(speed > 0)) return 0;
    return std::min(speed / kFullImpactSpeed, 1.0f);
}

}  // namespace

ImpactSoundChoice chooseImpactSound(std::size_t clipCount, float speed, Random& random) {
    const float share = impactShare(speed);
    ImpactSoundChoice choice;
    // Loudness is heard roughly logarithmically: a curve below 1 lifts light knocks out
    // of the noise without making every bump a crash.
    choice.level = kQuietestImpact + (1 - kQuietestImpact) * std::pow(share, 0.75f);
    // One draw for every impact, whatever the list, so the game's random sequence
    // does not depend on where along the list a hit lands.
    const float roll = random.floatInclusive(0, 1);
    if (clipCount <= 1) return choice;
    const float along = share * static_cast<float>(clipCount - 1);
    const auto lower = static_cast<std::size_t>(std::floor(along));
    const float towardsNext = along - static_cast<float>(lower);
    choice.clip = std::min(roll < towardsNext ? lower + 1 : lower, clipCount - 1);
    return choice;
}

void playImpactSound(AudioSource& source, std::span<const Handle<AudioClip>> clips,
                     const Impact& impact, Random& random) {
    if (clips.empty()) return;
    const ImpactSoundChoice choice = chooseImpactSound(clips.size(), impact.speed, random);
    source.gameObject().transform().setPosition(impact.point);
    source.setClip(clips[choice.clip]);
    source.setGain(choice.level);
    source.play();
}

}  // namespace velmar
