// Gameover: the result screen's manager. It shows the win or the lose presentation with
// its sound and reports the result to analytics; Next advances the selected level and
// raises the crash unlock by one step, and every switch after a stunt level leads back
// to the stunt scene.
#pragma once

#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_clip_field.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/sequence.h"

namespace velmar {
class AudioSource;
}

namespace VelmarGame {

class Gameover : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<Gameover>& t);  // scene fields and controls

    static inline velmar::Handle<Gameover> Instance;  // the result screen created last

    velmar::Handle<velmar::GameObject> loading;  // overlay shown by SwitchScene
    velmar::Handle<velmar::GameObject> win;      // the win presentation
    velmar::Handle<velmar::GameObject> Lose;     // the lose presentation
    velmar::Handle<velmar::AudioSource> src1;    // plays the result sound
    velmar::Handle<velmar::AudioClip> fail;      // sound of a lost level
    velmar::Handle<velmar::AudioClip> complete;  // sound of a won level

    void play(velmar::Handle<velmar::AudioClip> clip);  // `clip` on src1, from its start
    void Next();  // the next level (a random one after the last) and its unlock
    void SwitchScene(std::string id);                 // overlay, then `id` (or the stunt scene)
    velmar::Sequence SwitchNow(std::string sceneId);  // 0.2 s real time, then the load

protected:
    void awake() override;
    void start() override;

private:
    void SendResult() const;
    bool soundWaiting_ = false;  // src1 was not live yet at set-up
    bool startedUp_ = false;     // start has run: every object of the load is up
};

}  // namespace VelmarGame
