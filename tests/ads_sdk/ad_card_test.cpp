// The full-screen ad card: it fits every screen shape, shows the format, the unit and the
// countdown, and its close button and card take the presses meant for them.
#include <gtest/gtest.h>

#include <string>

#include "platform/ads_sdk/ad_card.h"

namespace velmar::ads {
namespace {

bool inside(const UiRect& inner, const UiRect& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y &&
           inner.max().x <= outer.max().x && inner.max().y <= outer.max().y;
}

TEST(AdCard, FitsLandscapeWidescreenAndPortraitScreens) {
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{1600, 720}, Vec2{720, 1600}, Vec2{3840, 2160}}) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        AdCard::Layout l = AdCard::layout(screen);
        const UiRect whole{{0, 0}, screen};
        EXPECT_TRUE(inside(l.card, whole));
        EXPECT_TRUE(inside(l.close, whole));
        EXPECT_GE(l.close.size.x, 40.0f) << "the close button stays big enough to hit";
        // The close button sits clear of the card, in the top-right corner.
        EXPECT_LE(l.close.max().y, l.card.min.y + 1);
        EXPECT_GT(l.close.min.x, screen.x / 2);
    }
}

TEST(AdCard, SaysWhatTheAdIsAndHowLongItRuns) {
    struct Case {
        AdFormat format;
        double left;
        bool ended;
        const char* title;
        const char* status;
    };
    const Case cases[] = {
        {AdFormat::Rewarded, 4.2, false, "Rewarded ad", "Reward in 5 s"},
        {AdFormat::Rewarded, 0, true, "Rewarded ad", "Reward earned"},
        {AdFormat::Interstitial, 0.4, false, "Interstitial ad", "The ad ends in 1 s"},
        {AdFormat::Interstitial, 0, true, "Interstitial ad", "The ad is over"},
    };
    for (const Case& c : cases) {
        AdScreen ad{c.format, "unit", 5, c.left, c.ended};
        EXPECT_EQ(AdCard::title(ad), c.title);
        EXPECT_EQ(AdCard::status(ad), c.status);
    }
}

// A network on the virtual clock with one rewarded ad on the screen (the player closes it).
struct Showing {
    MainThreadQueue queue;
    SimulatedAdNetwork network{[] {
                                   SimulatedAdsSettings s;
                                   s.watch = WatchBehaviour::Player;
                                   s.click = false;
                                   return s;
                               }(),
                               TimedWorker::Clock::Virtual, 1, queue};
    std::vector<AdEventKind> heard;
    std::mutex mutex;
    Showing() {
        for (AdEventKind kind : {AdEventKind::Clicked, AdEventKind::Hidden}) {
            network.addHandler(AdFormat::Rewarded, kind, [this](const AdEvent& e) {
                std::lock_guard lock(mutex);
                heard.push_back(e.kind);
            });
        }
        network.initialize();
        network.advanceTo(1);
        network.load(AdFormat::Rewarded, "rewarded-unit");
        network.advanceTo(2);
        network.show(AdFormat::Rewarded, "rewarded-unit");
        network.advanceTo(3);
    }
};

TEST(AdCard, DrawsTheAdOverEverythingWhileItShows) {
    Showing s;
    AdCard card(s.network);
    ASSERT_TRUE(card.showing());
    UiFrame frame = card.frame(Vec2{1280, 720});
    const UiDrawItem* title = frame.find("AdCard/Card/Title", UiWidget::Text);
    const UiDrawItem* unit = frame.find("AdCard/Card/Unit", UiWidget::Text);
    const UiDrawItem* status = frame.find("AdCard/Card/Status", UiWidget::Text);
    const UiDrawItem* bar = frame.find("AdCard/Card/Bar/Fill", UiWidget::Image);
    ASSERT_TRUE(title && unit && status && bar);
    EXPECT_EQ(title->text, "Rewarded ad");
    EXPECT_EQ(unit->text, "Ad unit rewarded-unit");
    EXPECT_EQ(status->text, "Reward in 4 s");
    EXPECT_NEAR(bar->fillAmount, 0.2f, 1e-4);
    const UiDrawItem* backdrop = frame.find("AdCard/Backdrop", UiWidget::Image);
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->color.a, 1.0f) << "the game does not show through";
    EXPECT_EQ(frame.topmostAt(Vec2{640, 360})->path.rfind("AdCard", 0), 0u);
}

TEST(AdCard, ThePressesReachTheAd) {
    Showing s;
    AdCard card(s.network);
    const Vec2 screen{720, 1600};
    AdCard::Layout l = AdCard::layout(screen);
    card.pointerPressed(Vec2{2, 2}, screen);  // the dark border: nothing
    card.pointerPressed(l.card.center(), screen);
    card.pointerPressed(l.card.center(), screen);  // one click counts per ad
    s.network.advanceTo(3.1);
    EXPECT_TRUE(card.showing());
    card.pointerPressed(l.close.center(), screen);
    s.network.advanceTo(3.2);
    EXPECT_FALSE(card.showing());
    EXPECT_TRUE(card.frame(screen).items.empty());
    std::lock_guard lock(s.mutex);
    EXPECT_EQ(s.heard, (std::vector<AdEventKind>{AdEventKind::Clicked, AdEventKind::Hidden}));
}

TEST(AdCard, BackClosesTheAd) {
    Showing s;
    AdCard card(s.network);
    card.backPressed();
    s.network.advanceTo(3.1);
    EXPECT_FALSE(card.showing());
}

}  // namespace
}  // namespace velmar::ads
