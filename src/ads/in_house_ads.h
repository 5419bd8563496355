// InHouseAds: a panel that advertises the maker's other games, one entry at a time.
//
// The object's children are the entries (a picture and a button each); the button of an
// entry is named by the index, counted from 0, of its game's application identifier in
// linkStr. Each time the object becomes active the rotation starts: every entry hidden,
// the one to show (adCounter's, or a random one with isRandom) shown, 3 s of real time,
// then the counter moves on (back to 0 after the last entry) and the next round begins.
// The counter moves only when a wait has run out, so a panel hidden and shown again
// shows the same entry again, for a full 3 s. OpenLink opens the store page of the entry
// whose button was just pressed.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/sequence.h"

class InHouseAds : public velmar::Behaviour {
public:
    static constexpr double kSecondsPerEntry = 3.0;  // real time

    static void reflect(velmar::TypeBuilder<InHouseAds>& t);  // scene fields and control

    std::vector<std::string> linkStr;  // application ids of the advertised games, by index
    bool isRandom = false;             // a random entry each round instead of in turn

    void OpenLink();          // the store page of the entry just pressed
    velmar::Sequence SwapAds();  // the rotation, from the entry adCounter names

    int counter() const { return adCounter; }  // tests

protected:
    void onEnable() override;

private:
    int adCounter = 0;
    velmar::SequenceId rotation_{};
};
