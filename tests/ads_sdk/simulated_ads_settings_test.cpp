// --ads: every key read, every mistake refused with a message that says what is wrong.
#include <gtest/gtest.h>

#include "platform/ads_sdk/simulated_ads_settings.h"

namespace velmar::ads {
namespace {

TEST(AdsSettings, ReadsEveryKeyAndDefaultsTheRest) {
    std::string error;
    auto none = parseAdsSettings("", error);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->fill, 1.0);
    EXPECT_EQ(none->watch, WatchBehaviour::Full);
    EXPECT_FALSE(none->displayFails);

    auto all = parseAdsSettings(
        "fill=0.25,latency=2,init=0,length=0.5,watch=close-early,display=fail,click=yes", error);
    ASSERT_TRUE(all) << error;
    EXPECT_EQ(all->fill, 0.25);
    EXPECT_EQ(all->latency, 2.0);
    EXPECT_EQ(all->initSeconds, 0.0);
    EXPECT_EQ(all->length, 0.5);
    EXPECT_EQ(all->watch, WatchBehaviour::CloseEarly);
    EXPECT_TRUE(all->displayFails);
    EXPECT_TRUE(all->click);
    EXPECT_EQ(parseAdsSettings("watch=player", error)->watch, WatchBehaviour::Player);
}

TEST(AdsSettings, RefusesWhatItCannotUse) {
    struct Case {
        const char* text;
        const char* message;  // part of the error
    };
    const Case cases[] = {
        {"fill=1.5", "fill takes a share from 0 to 1"},
        {"fill=+1", "fill takes"},
        {"fill=nan", "fill takes"},
        {"latency=1e9", "latency takes seconds from 0 to 60"},
        {"length=0.1", "length takes seconds from 0.5 to 120"},
        {"watch=some", "watch takes full, close-early or player"},
        {"display=", "display takes ok or fail"},
        {"colour=red", "unknown setting 'colour' (settings: fill latency init length watch display click)"},
        {"fill=1,fill=0", "'fill' is given twice"},
        {"fill=1,", "an empty setting"},
        {"fill", "'fill': expected KEY=VALUE"},
        {"=1", "expected KEY=VALUE"},
        // What was given is shown on one line, however it was written.
        {"watch=full\nplayer", "'watch=full\\x0aplayer': watch takes"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseAdsSettings(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
}

}  // namespace
}  // namespace velmar::ads
