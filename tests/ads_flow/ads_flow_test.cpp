// Ads and analytics played in the real program, headless, from its first scene: the
// crash loop's level events in the trace and in analytics.jsonl, the low-memory cut at
// 2048 MB, a failed dependency check; and the ad manager's requests, pressed on a
// screen made of the real first scene's ad objects and two buttons, under each way the
// simulated network can behave.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using test::RunResult;

const fs::path kContent = VELMAR_CONTENT_DIR;
const fs::path kCrashLoop = fs::path(VELMAR_SOURCE_DIR) / "tests" / "scene_flow" / "inputs" / "crash_loop.input";

// The trace lines of one kind ("ad", "analytics"), each made short: an ad line as
// "call format" or "event format[ error]", an analytics line as "name {params}".
std::vector<std::string> lines(const RunResult& r, const std::string& ev) {
    std::vector<std::string> found;
    for (const auto& l : r.lines) {
        if (l.value("ev", "") != ev) continue;
        if (ev == "analytics") {
            found.push_back(l.value("name", "") + " " + l["params"].dump());
        } else if (l.contains("call")) {
            found.push_back(l.value("call", "") + (l.contains("format") ? " " + l.value("format", "") : ""));
        } else {
            found.push_back(l.value("event", "") + (l.contains("format") ? " " + l.value("format", "") : "") +
                            (l.contains("error") ? " " + l.value("error", "") : ""));
        }
    }
    return found;
}

std::vector<std::string> matching(const std::vector<std::string>& all, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& s : all) {
        if (s.rfind(prefix, 0) == 0) found.push_back(s);
    }
    return found;
}

// Loop times of the trace lines whose text holds `part`.
std::vector<double> timesOf(const RunResult& r, const std::string& part) {
    std::vector<double> t;
    for (const auto& l : r.lines) {
        if (l.dump().find(part) != std::string::npos) t.push_back(l["t"].get<double>());
    }
    return t;
}

int logLines(const RunResult& r, const std::string& text) {
    int n = 0;
    for (const auto& l : r.lines) {
        if (l.value("ev", "") == "log" && l.value("text", "").find(text) != std::string::npos) ++n;
    }
    return n;
}

class AdsFlowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        playground_ = fs::temp_directory_path() / ("velmar-ads-playground-" + std::to_string(::getpid()));
        fs::remove_all(playground_);
        makePlayground(playground_);
    }
    static void TearDownTestSuite() { fs::remove_all(playground_); }

    void SetUp() override { dir_ = test::freshTestFolder("velmar-ads-flow"); }
    void TearDown() override { fs::remove_all(dir_); }

    RunResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--seed", "7", "--trace"});
        return test::runProgram(std::move(args), dir_);
    }
    // A run of the playground with the presses given as (time, button) pairs.
    RunResult play(const std::string& ads, const std::vector<std::pair<double, std::string>>& presses,
                   double seconds) {
        fs::path input = dir_ / "presses.input";
        std::ofstream out(input);
        for (const auto& [t, button] : presses) {
            out << nlohmann::json{{"t", t}, {"click", "PlayCanvas/" + button}}.dump() << "\n";
        }
        out.close();
        std::vector<std::string> args = {"--content", playground_.string(), "--scene", "AdsPlayground",
                                         "--input", input.string(), "--seconds", std::to_string(seconds)};
        if (!ads.empty()) args.insert(args.end(), {"--ads", ads});
        return run(args);
    }
    std::vector<std::string> analyticsFile() {
        std::vector<std::string> found;
        std::ifstream in(dir_ / "data" / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            EXPECT_TRUE(j.contains("time"));
            found.push_back(j.value("name", "") + " " + (j.contains("params") ? j["params"].dump() : "{}"));
        }
        return found;
    }

    // The built-in content plus a scene "AdsPlayground": the first scene's ad objects as
    // they stand in Splash.json, and two buttons bound to the ad manager's requests.
    static void makePlayground(const fs::path& to) {
        fs::copy(kContent, to, fs::copy_options::recursive);
        std::ifstream in(kContent / "scenes" / "Splash.json");
        nlohmann::json splash = nlohmann::json::parse(in);
        nlohmann::json objects = nlohmann::json::array();
        for (const auto& o : splash["objects"]) {
            const std::string name = o.value("name", "");
            if (name == "RamDetector" || name == "PkgManager" || name == "AdsLoadCanvas") objects.push_back(o);
        }
        auto button = [](const std::string& name, const std::string& op, double x) {
            return nlohmann::json{
                {"prefab", "screens/Button"},
                {"name", name},
                {"overrides",
                 {{{"path", ""},
                   {"components",
                    {{{"type", "RectTransform"},
                      {"fields", {{"anchoredPosition", {x, 0}}, {"sizeDelta", {360, 110}}}}},
                     {{"type", "Button"},
                      {"fields",
                       {{"onClick", {{{"target", "PkgManager"}, {"component", "PkgManager"}, {"op", op}}}}}}}}}}}}};
        };
        objects.push_back(nlohmann::json{
            {"name", "PlayCanvas"},
            {"layer", "UI"},
            {"components", {{{"type", "Canvas"}, {"fields", {{"sortingOrder", 0}}}}}},
            {"children", {button("Interstitial", "ShowIntrstitial", -220), button("Rewarded", "ShowRewarded", 220)}}});
        std::ofstream(to / "scenes" / "AdsPlayground.json") << nlohmann::json{{"objects", objects}}.dump(1);
        std::ifstream listIn(kContent / "scenes.json");
        nlohmann::json list = nlohmann::json::parse(listIn);
        list["scenes"].push_back("AdsPlayground");
        std::ofstream(to / "scenes.json") << list.dump();
    }

    fs::path dir_;
    static inline fs::path playground_;
};

TEST_F(AdsFlowTest, TheCrashLoopSendsItsLevelEventsToTheTraceAndTheLog) {
    RunResult r = run({"--input", kCrashLoop.string(), "--seconds", "30"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::vector<std::string> expected = {
        "login-successfull {}",
        "_start0 {}",  // the level screen's hook, as the level's scene starts
        R"(level_start {"start":"1-1"})",
        "_win0 {}",  // the result panel's hook
        R"(level_end {"win":"1-1"})",
        "_start0 {}",
        R"(level_start {"start":"1-2"})",
    };
    EXPECT_EQ(lines(r, "analytics"), expected);
    EXPECT_EQ(analyticsFile(), expected) << "the log on disk holds what was sent";
    // The level start when the level's scene has started, the win as the result shows.
    ASSERT_EQ(timesOf(r, R"("name":"level_end")").size(), 1u);
    const double result = timesOf(r, R"("name":"Gameover")")[0];
    EXPECT_NEAR(timesOf(r, R"("name":"level_end")")[0], result, 0.02);
    EXPECT_EQ(r.problems(), std::vector<std::string>{});
    // The ad network came up and keeps one ad of each format loaded; the result screen
    // shows its interstitial as it comes up, after the overlay's second.
    EXPECT_EQ(matching(lines(r, "ad"), "loaded"), (std::vector<std::string>{"loaded interstitial", "loaded rewarded"}));
    EXPECT_EQ(matching(lines(r, "ad"), "show"), std::vector<std::string>{"show interstitial"});
    ASSERT_EQ(timesOf(r, R"("call":"show")").size(), 1u);
    EXPECT_NEAR(timesOf(r, R"("call":"show")")[0], result + 1.0, 0.02);
}

TEST_F(AdsFlowTest, At2048MBThereIsNoAdObjectAndNoSdkCallAt2049ThereAre) {
    for (int mb : {2048, 2049}) {
        SCOPED_TRACE(std::to_string(mb) + " MB");
        fs::remove_all(dir_ / "data");
        RunResult r = run({"--memory-mb", std::to_string(mb), "--seconds", "4", "--dump-tree"});
        ASSERT_EQ(r.exit, 0) << r.err;
        const bool ads = mb > 2048;
        EXPECT_EQ(lines(r, "ad").empty(), !ads);
        EXPECT_EQ(lines(r, "analytics").empty(), !ads);
        EXPECT_EQ(fs::exists(dir_ / "data" / "analytics.jsonl"), ads);
        ASSERT_TRUE(r.tree());
        std::vector<std::string> roots;
        for (const auto& o : (*r.tree())["objects"]) roots.push_back(o.value("name", ""));
        EXPECT_EQ(std::count(roots.begin(), roots.end(), "PkgManager"), ads ? 1 : 0) << "on the menu";
        EXPECT_EQ(std::count(roots.begin(), roots.end(), "AdsLoadCanvas"), ads ? 1 : 0);
        EXPECT_EQ(r.exitState()->value("isLowRam", !ads), !ads);
    }
}

TEST_F(AdsFlowTest, AFailedDependencyCheckSaysSoOnceAndLevelEventsAreStillWritten) {
    RunResult r = run({"--analytics", "deps=missing", "--input", kCrashLoop.string(), "--seconds", "27"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.problems(), std::vector<std::string>{"Could not resolve all Firebase dependencies: UnavailableMissing"});
    const std::vector<std::string> expected = {
        R"(level_start {"start":"1-1"})", R"(level_end {"win":"1-1"})", R"(level_start {"start":"1-2"})"};
    EXPECT_EQ(lines(r, "analytics"), expected);
    EXPECT_EQ(analyticsFile(), expected);
}

TEST_F(AdsFlowTest, EachInterstitialRequestGetsItsOverlayAndSlotEveryThirdRewarded) {
    // Three requests, each well after the last ad closed (1 s, the ad's 5 s, 1 s more).
    RunResult r = play("", {{1, "Interstitial"}, {10, "Interstitial"}, {19, "Interstitial"}}, 28);
    ASSERT_EQ(r.exit, 0) << r.err;
    const auto ad = lines(r, "ad");
    EXPECT_EQ(matching(ad, "show"),
              (std::vector<std::string>{"show interstitial", "show interstitial", "show rewarded"}));
    // Each ad is asked for one second after its press (the press lands in the frame after
    // its time), while the overlay shows.
    const std::vector<double> shows = timesOf(r, R"("call":"show")");
    ASSERT_EQ(shows.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(shows[i], 1 + 9 * i + 1.0, 0.04) << "slot " << i + 1;
    EXPECT_EQ(matching(ad, "reward-received"), std::vector<std::string>{"reward-received rewarded"});
    EXPECT_EQ(logLines(r, "Grant Reward"), 1);
    EXPECT_EQ(matching(ad, "hidden").size(), 3u);
    EXPECT_EQ(r.problems(), std::vector<std::string>{});
}

TEST_F(AdsFlowTest, EveryWayTheNetworkCanBehaveIsPlayed) {
    struct Case {
        const char* name;
        const char* ads;
        const char* button;
        // The ad lines of the pressed button's format from the press on, calls and events.
        std::vector<std::string> expected;
        int grants;
    };
    const Case cases[] = {
        {"a rewarded ad watched to the end", "", "Rewarded",
         {"ready rewarded", "show rewarded", "displayed rewarded", "revenue-paid rewarded",
          "reward-received rewarded", "hidden rewarded", "load rewarded", "loaded rewarded"},
         1},
        {"a rewarded ad closed early", "watch=close-early", "Rewarded",
         {"ready rewarded", "show rewarded", "displayed rewarded", "revenue-paid rewarded", "hidden rewarded",
          "load rewarded", "loaded rewarded"},
         0},
        {"no fill: nothing shown, loaded again, and again 4 s after that failed", "fill=0", "Rewarded",
         {"ready rewarded", "load rewarded", "load-failed rewarded no-fill", "load rewarded",
          "load-failed rewarded no-fill"},
         0},
        {"an ad that fails to display", "display=fail", "Interstitial",
         {"ready interstitial", "show interstitial", "display-failed interstitial display-failed",
          "load interstitial", "loaded interstitial"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / "data");
        RunResult r = play(c.ads, {{2, c.button}}, 12);
        ASSERT_EQ(r.exit, 0) << r.err;
        const std::string format = c.button == std::string("Rewarded") ? "rewarded" : "interstitial";
        std::vector<std::string> ad;
        for (const std::string& line : lines(r, "ad")) {
            if (line.find(format) != std::string::npos) ad.push_back(line);
        }
        // From the first request the press led to.
        auto from = std::find_if(ad.begin(), ad.end(), [](const std::string& s) { return s.rfind("ready", 0) == 0; });
        ASSERT_NE(from, ad.end());
        EXPECT_EQ(std::vector<std::string>(from, ad.end()), c.expected);
        EXPECT_EQ(logLines(r, "Grant Reward"), c.grants);
    }
}

TEST_F(AdsFlowTest, TheSameSeedAndPressesGiveTheSameAdsAtTheSameFrames) {
    auto adLines = [&] {
        fs::remove_all(dir_ / "data");
        RunResult r = play("fill=0.5,latency=0.3", {{1, "Interstitial"}, {4, "Rewarded"}, {6, "Interstitial"}}, 12);
        std::vector<std::string> out;
        for (const auto& l : r.lines) {
            if (l.value("ev", "") == "ad") out.push_back(l.dump());
        }
        return out;
    };
    const std::vector<std::string> first = adLines();
    EXPECT_GT(first.size(), 10u);
    EXPECT_EQ(adLines(), first);
}

}  // namespace
}  // namespace velmar
