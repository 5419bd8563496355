// AdCard: the simulated network's full-screen ad as the window shows it, over the game:
// an opaque screen with a card naming the format and the ad unit, a countdown to the
// ad's end (for a rewarded ad, to its reward) with a bar that fills as it runs, and a
// close button in the top-right corner. The close button and Esc close the ad at any
// moment (before a rewarded ad's end: without its reward); a press anywhere else on
// the card counts as a click on the ad.
#pragma once

#include "platform/ads_sdk/simulated_ad_network.h"
#include "platform/ui/screen_overlay.h"

namespace velmar::ads {

class AdCard : public ScreenOverlay {
public:
    explicit AdCard(SimulatedAdNetwork& network) : network_(network) {}

    bool showing() const override { return network_.screen().has_value(); }
    UiFrame frame(Vec2 screenSize) const override;
    void pointerPressed(Vec2 screenPoint, Vec2 screenSize) override;
    void backPressed() override { network_.closeByPlayer(); }

    struct Layout {  // pixels, top-left origin
        float scale = 1;  // pixels per unit of a 1280 x 720 screen (720 x 1280 upright)
        UiRect card;
        UiRect close;
    };
    static Layout layout(Vec2 screenSize);
    // The card's texts: "Rewarded ad", "Reward in 3 s", ...
    static std::string title(const AdScreen& ad);
    static std::string status(const AdScreen& ad);

private:
    SimulatedAdNetwork& network_;
};

}  // namespace velmar::ads
