// The persistent music player and the interface click.
#include "screens/audio.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/event_system.h"

namespace VelmarUI {

namespace {

// A press on an interface button that is not one of the driving controls.
bool isInterfaceClick(velmar::GameObject& selected) {
    // Only the direct parent's name is compared, so a driving control must be an immediate child
    // of that holder to be excluded here.
    velmar::GameObject* parent = selected.parent();
    if (parent && parent->name() == Audio::kDriveControlsName) return false;
    return selected.root()->tag() == Audio::kCanvasTag;
}

}  // namespace

void Audio::reflect(velmar::TypeBuilder<Audio>& t) {
    t.field("clip", &Audio::clip);
    t.field("music", &Audio::music);
}

void Audio::awake() {
    if (Instance) {
        // Makes start and update return at once should they still run on this copy, so it neither
        // sets volumes nor clicks.
        duplicate_ = true;
        world().destroy(&gameObject());
        return;
    }
    Instance = velmar::Handle<Audio>(this);
    world().makePersistent(&gameObject());
}

void Audio::start() {
    if (duplicate_) return;
    // Each source is checked on its own: with no click source, the music still gets its 0.2.
    if (velmar::AudioSource* source = clip.get()) source->setVolume(kClickVolume);
    if (velmar::AudioSource* source = music.get()) source->setVolume(kMusicVolume);
}

void Audio::update() {
    // The selection is looked up only when the pointer reports a press; with nothing selected, no
    // click sounds.
    if (duplicate_ || !velmar::input().pointerDown()) return;
    velmar::GameObject* selected = velmar::eventSystem().currentSelected().get();
    if (!selected || !isInterfaceClick(*selected)) return;
    if (velmar::AudioSource* source = clip.get()) source->play();
}

}  // namespace VelmarUI
