// Audio (VelmarUI): the one persistent music player. The first copy created keeps
// itself across every scene load and removes any later copy, so the music plays on
// without restarting between screens; it also plays the click sound when an interface
// button is pressed, except the on-screen driving controls.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {
class AudioSource;
}

namespace VelmarUI {

class Audio : public velmar::Behaviour {
public:
    static constexpr float kClickVolume = 0.7f;
    static constexpr float kMusicVolume = 0.2f;
    static constexpr const char* kDriveControlsName = "Controller Buttons";
    static constexpr const char* kCanvasTag = "UICanvas";

    static void reflect(velmar::TypeBuilder<Audio>& t);  // scene fields

    static inline velmar::Handle<Audio> Instance;  // the live player; never cleared
    static velmar::Handle<Audio> getinstence() { return Instance; }

    velmar::Handle<velmar::AudioSource> clip;   // plays the click sound
    velmar::Handle<velmar::AudioSource> music;  // plays the background music

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    bool duplicate_ = false;  // a later copy, on its way out
};

}  // namespace VelmarUI
