// The local analytics service: --analytics, the dependency check answered on the main
// thread when its time has come, and events written as JSON lines and traced, with the
// service's limits on what an event may be.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics_sdk/local_analytics.h"
#include "platform/app/log.h"
#include "store/store_test_util.h"

namespace velmar::analytics {
namespace {

using store_test::readFile;
using store_test::TempDir;

TEST(AnalyticsSettings, ReadsItsKeysAndRefusesOthers) {
    std::string error;
    auto defaults = parseAnalyticsSettings("", error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->deps, DependencyStatus::Available);
    auto missing = parseAnalyticsSettings("deps=missing,check=2", error);
    ASSERT_TRUE(missing) << error;
    EXPECT_EQ(missing->deps, DependencyStatus::UnavailableMissing);
    EXPECT_EQ(missing->checkSeconds, 2.0);
    EXPECT_EQ(parseAnalyticsSettings("deps=update-required", error)->deps,
              DependencyStatus::UnavailableUpdateRequired);
    for (const char* bad : {"deps=gone", "check=-1", "check=61", "colour=red", "deps"}) {
        EXPECT_FALSE(parseAnalyticsSettings(bad, error)) << bad;
    }
}

std::vector<nlohmann::json> linesOf(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// A service on the virtual clock over a fresh data folder, its traced events noted.
struct Service {
    explicit Service(LocalAnalyticsSettings settings = {}, std::filesystem::path dataDir = {})
        : analytics(dataDir.empty() ? dir.path() : dataDir, AnalyticsApp{"velmar", "com.velmar.test"},
                    settings, TimedWorker::Clock::Virtual, queue) {
        analytics.setWallClock([] { return std::string("2025-03-01T10:00:00.000Z"); });
        analytics.setTraceSink([this](std::string_view name, const nlohmann::ordered_json& params) {
            traced.push_back(std::string(name) + " " + params.dump());
        });
    }
    // Starts the check; what it answered once the clock has reached `t` and the main
    // thread took its reports.
    void startCheck() {
        analytics.checkAndFixDependencies([this](DependencyStatus s) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            answer = s;
        });
    }
    std::optional<DependencyStatus> answerBy(double t) {
        analytics.advanceTo(t);
        queue.drain();
        return answer;
    }
    TempDir dir;
    MainThreadQueue queue;
    LocalAnalytics analytics;
    std::vector<std::string> traced;
    std::optional<DependencyStatus> answer;
    std::thread::id mainThread = std::this_thread::get_id();
};

TEST(LocalAnalytics, TheCheckAnswersOnTheMainThreadWhenItsTimeHasCome) {
    struct Case {
        const char* name;
        const char* text;
        bool unusableFolder;
        DependencyStatus expected;
    };
    const Case cases[] = {
        {"all there", "check=0.5", false, DependencyStatus::Available},
        {"a missing dependency", "check=0.5,deps=missing", false, DependencyStatus::UnavailableMissing},
        {"a log that cannot be written", "check=0.5", true, DependencyStatus::UnavailableOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        TempDir blocked;
        store_test::writeFile(blocked / "file", "a file where the data folder should be");
        Service s(*parseAnalyticsSettings(c.text, error), c.unusableFolder ? blocked / "file" : "");
        s.startCheck();
        EXPECT_FALSE(s.answerBy(0.4)) << "answered before the check took its time";
        log::Capture capture;
        EXPECT_EQ(s.answerBy(0.5), c.expected);
        EXPECT_EQ(capture.count("analytics: cannot"), c.unusableFolder ? 1 : 0) << capture.text();
    }
}

TEST(LocalAnalytics, WritesEachEventAsOneLineAndTracesIt) {
    Service s;
    // Before the check has answered: taken all the same.
    s.analytics.logEvent("login-successfull");
    s.analytics.logEvent(kEventLevelStart, {{"start", "1-5"}});
    s.analytics.logEvent("quote\"and\\slash", {{"a", "1"}, {"b", "two words"}});
    const auto lines = linesOf(readFile(s.analytics.logPath()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"time":"2025-03-01T10:00:00.000Z","name":"login-successfull"})"));
    EXPECT_EQ(lines[1]["name"], "level_start");
    EXPECT_EQ(lines[1]["params"], nlohmann::json::parse(R"({"start":"1-5"})"));
    EXPECT_EQ(lines[2]["name"], "quote\"and\\slash");
    EXPECT_EQ(lines[2]["params"]["b"], "two words");
    EXPECT_EQ(s.traced, (std::vector<std::string>{"login-successfull {}", R"(level_start {"start":"1-5"})",
                                                   R"(quote"and\slash {"a":"1","b":"two words"})"}));
}

TEST(LocalAnalytics, DropsEventsOutsideItsLimitsWithOneLineEach) {
    std::vector<AnalyticsParameter> tooMany(26, AnalyticsParameter{"p", "v"});
    struct Case {
        const char* name;
        std::string event;
        std::vector<AnalyticsParameter> params;
    };
    const Case cases[] = {
        {"no name", "", {}},
        {"a name too long", std::string(101, 'n'), {}},
        {"a control character", "tab\there", {}},
        {"too many parameters", "e", tooMany},
        {"an empty parameter name", "e", {{"", "v"}}},
        {"a value too long", "e", {{"p", std::string(101, 'v')}}},
        {"a newline in a value", "e", {{"p", "one\ntwo"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Service s;
        log::Capture capture;
        s.analytics.logEvent(c.event, c.params);
        EXPECT_EQ(capture.count("analytics: an event was dropped"), 1) << capture.text();
        EXPECT_FALSE(std::filesystem::exists(s.analytics.logPath()));
        EXPECT_TRUE(s.traced.empty());
    }
    Service s;
    s.analytics.logEvent(std::string(100, 'n'), {{std::string(40, 'p'), std::string(100, 'v')}});
    EXPECT_EQ(linesOf(readFile(s.analytics.logPath())).size(), 1u) << "the limits themselves are fine";
}

TEST(LocalAnalytics, ALogThatCannotBeWrittenIsSaidOnceAndEventsStillGoOut) {
    TempDir blocked;
    store_test::writeFile(blocked / "file", "");
    Service s({}, blocked / "file");
    log::Capture capture;
    s.analytics.logEvent("a");
    s.analytics.logEvent("b");
    EXPECT_EQ(capture.count("analytics: events are not being kept"), 1) << capture.text();
    EXPECT_EQ(s.traced.size(), 2u);
}

}  // namespace
}  // namespace velmar::analytics
