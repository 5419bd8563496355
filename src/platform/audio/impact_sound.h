// Impact sounds: how hard a hit sounds. A light knock plays the first clip of a list
// quietly; a hit at full speed plays the last one at full level. The list is ordered
// from the lightest impact to the heaviest (a thud, a crunch of metal, a crash with
// glass), so a scene chooses the sounds and this file only how speed picks among them.
//
// The clip: the impact's speed places it along the list (0 m/s at the first clip,
// kFullImpactSpeed and above at the last); between two clips the draw leans to the
// nearer one, so neighbouring speeds vary a little instead of always sounding the same.
// The level: rises with speed along a curve that gives light knocks some presence
// (kQuietestImpact at a standstill) and reaches 1 at kFullImpactSpeed.
#pragma once

#include <cstddef>
#include <span>

#include "platform/audio/audio_clip.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace velmar {

class AudioSource;
class Random;

// One hit, as the one who felt it saw it.
struct Impact {
    float speed = 0;  // m/s of approach at the contact
    Vec3 point{0};    // where it happened, world space
};

inline constexpr float kFullImpactSpeed = 20;    // m/s (72 km/h): the heaviest clip, full level
inline constexpr float kQuietestImpact = 0.15f;  // level of a touch at walking pace or less

struct ImpactSoundChoice {
    std::size_t clip = 0;  // index into the list
    float level = 1;       // 0..1
};

// What an impact of `speed` m/s sounds like, from a list of `clipCount` clips (at least
// one). Draws once from `random` for every call.
ImpactSoundChoice chooseImpactSound(std::size_t clipCount, float speed, Random& random);

// Plays the chosen clip on `source` where the impact was: the source's object moves to
// the point (a 3D source is heard from there) and its gain is the impact's level, so the
// source's own volume stays what the scene and any fade make it. Nothing without clips.
void playImpactSound(AudioSource& source, std::span<const Handle<AudioClip>> clips,
                     const Impact& impact, Random& random);

}  // namespace velmar
