// How the simulated ad network behaves: set with --ads, e.g.
//
//   --ads fill=1,latency=0.5,watch=full      every load fills after half a second, and
//                                            each ad is watched to its end (the default)
//   --ads watch=close-early                  the viewer closes each ad half-way
//   --ads display=fail                       loaded ads fail to display
//   --ads fill=0                             no load ever fills
//
//   fill=F       share of loads that get an ad, 0 to 1 (default 1)
//   latency=S    seconds from a load to its result, 0 to 60 (default 0.5)
//   init=S       seconds from initialise to its report, 0 to 60 (default 0.2)
//   length=S     seconds an ad runs before it can pay its reward, 0.5 to 120 (default 5)
//   watch=W      full: watched to the end, closed a second later; close-early: closed
//                half-way, before any reward; player: only the player closes it (in a
//                window; a headless run leaves it on the screen) (default full)
//   display=D    ok, or fail: every show reports that it failed to display (default ok)
//   click=C      yes: the viewer clicks each ad once, a quarter of the way in (default no)
//
// In a window the player may close an ad at any moment with its close button or Esc.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmar::ads {

enum class WatchBehaviour { Full, CloseEarly, Player };

struct SimulatedAdsSettings {
    double fill = 1.0;
    double latency = 0.5;
    double initSeconds = 0.2;
    double length = 5.0;
    WatchBehaviour watch = WatchBehaviour::Full;
    bool displayFails = false;
    bool click = false;

    static constexpr double kClosedAfterEnd = 1.0;  // watch=full: the end card's second
};

// The settings a text gives (the defaults for an empty one), or nullopt with `error`
// saying what is wrong.
std::optional<SimulatedAdsSettings> parseAdsSettings(std::string_view text, std::string& error);

// The keys the text may hold, each with what it takes, for the help text.
std::string adsTextKeys();

}  // namespace velmar::ads
