#include "platform/app/app_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/app/log.h"

namespace velmar {
namespace {

class AppServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes first so that it cannot undo the headless setting.
        resetServices();
        services().setHeadless(true);  // never start a real browser from a test
    }
    // Keeps overrides, opener programs and quality tables from leaking into later tests of the
    // same process.
    void TearDown() override { resetServices(); }
};

TEST_F(AppServicesTest, Defaults) {
    // A newly built object, not services(): SetUp has already made the shared one headless, which
    // would fail the headless check below.
    const AppServices fresh;
    EXPECT_EQ(fresh.targetFrameRate(), -1);
    EXPECT_EQ(fresh.vSyncCount(), 1);
    EXPECT_EQ(fresh.identifier(), "com.velmar.game");
    EXPECT_EQ(fresh.sleepTimeout(), AppServices::kSleepSystemSetting);
    EXPECT_EQ(fresh.qualityTable().count(), 2);
    EXPECT_EQ(fresh.qualityLevel(), 1);
    EXPECT_EQ(fresh.currentQuality().name, "High");
    EXPECT_FALSE(fresh.quitRequested());
    EXPECT_FALSE(fresh.headless());
    EXPECT_EQ(fresh.openerProgram(), "xdg-open");
    EXPECT_FALSE(fresh.systemMemoryOverride().has_value());
}

struct UrlCase {
    const char* url;
    bool accepted;
};

// Derives from the fixture as well, so each table row runs with reset, headless services.
class UrlSchemes : public AppServicesTest, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(UrlSchemes, OnlyHttpsAndMarket) {
    const auto& [url, accepted] = GetParam();
    log::Capture capture;
    EXPECT_EQ(services().openURL(url), accepted) << "url: " << url;
    EXPECT_EQ(AppServices::isAllowedURL(url), accepted);
    if (accepted) {
        EXPECT_EQ(capture.count(std::string("info: open url: ") + url), 1) << capture.text();
        EXPECT_EQ(capture.count("refused"), 0);
    } else {
        EXPECT_EQ(capture.count("warn: open url refused ("), 1) << capture.text();
        EXPECT_EQ(capture.count("info: open url:"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlSchemes,
    ::testing::Values(
        // Plain http is not a kind of link the game has.
        UrlCase{"http://example.com", false}, UrlCase{"HTTP://EXAMPLE.COM", false},
        UrlCase{"https://play.google.com/store/apps/developer?id=Velmar+Games", true},
        UrlCase{"https://velmar.games/privacy", true},
        UrlCase{"market://details?id=com.velmar.game", true}, UrlCase{"market:details", true},
        // Schemes are case-insensitive (RFC 3986), so these are the same schemes.
        UrlCase{"Https://example.com", true}, UrlCase{"MARKET://details?id=a", true},
        UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
        UrlCase{"ftp://example.com", false}, UrlCase{"", false}, UrlCase{"http", false},
        UrlCase{"https", false}, UrlCase{"http:", false}, UrlCase{":http", false},
        UrlCase{"httpx://example.com", false}, UrlCase{"mailto:a@b.c", false},
        UrlCase{" https://example.com", false}, UrlCase{"-https://example.com", false},
        UrlCase{"https://exa mple.com", false},
        UrlCase{"https://example.com/\nfake log line", false},
        UrlCase{"https://example.com/\x7f", false}, UrlCase{"https://ex\xc3\xa4mple.com", false}));

// What reaches the opener (a shell script): every character a shell acts on, and every
// other one a URL may not carry unquoted, percent-encoded; escapes already there stay.
TEST_F(AppServicesTest, ShellCharactersReachTheOpenerPercentEncoded) {
    struct Case {
        const char* url;
        const char* opened;
    };
    const Case cases[] = {
        {"https://velmar.games/privacy", "https://velmar.games/privacy"},
        {"market://search?q=velmar", "market://search?q=velmar"},
        {"https://a.b/p?x=1#top", "https://a.b/p?x=1#top"},
        {"https://[::1]:8080/~u/a_b-c.d+e,f@g", "https://[::1]:8080/~u/a_b-c.d+e,f@g"},
        {"https://a.b/$(id)", "https://a.b/%24%28id%29"},
        {"https://a.b/`id`", "https://a.b/%60id%60"},
        {"https://a.b/'q'\"dq\"", "https://a.b/%27q%27%22dq%22"},
        {"https://a.b/?a=1&b=2;c|d", "https://a.b/?a=1%26b=2%3Bc%7Cd"},
        {"https://a.b/!*<>\\^{}", "https://a.b/%21%2A%3C%3E%5C%5E%7B%7D"},
        {"https://a.b/100%25/%zz/%4", "https://a.b/100%25/%25zz/%254"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppServices::openableForm(c.url), c.opened) << c.url;
        log::Capture capture;
        EXPECT_TRUE(services().openURL(c.url)) << c.url;
        EXPECT_EQ(capture.text(), std::string("info: open url: ") + c.opened + "\n");
    }
}

// A desktop has no store app: the store app's page of an application opens as the
// store's web page of it; any other link opens as given.
TEST_F(AppServicesTest, StoreAppPagesOpenAsTheStoresWebPage) {
    struct Case {
        const char* url;
        const char* opened;
    };
    const Case cases[] = {
        {"market://details?id=com.velmar.game", "https://play.google.com/store/apps/details?id=com.velmar.game"},
        {"Market://details?id=com.velmar.towhaul", "https://play.google.com/store/apps/details?id=com.velmar.towhaul"},
        {"market://details?id=a&b=$(x)", "https://play.google.com/store/apps/details?id=a%26b=%24%28x%29"},
        {"market://details?id=", "market://details?id="},
        {"market://search?q=cars", "market://search?q=cars"},
        {"https://velmar.games/privacy", "https://velmar.games/privacy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(AppServices::openableForm(AppServices::desktopAddress(c.url)), c.opened);
        log::Capture capture;
        EXPECT_TRUE(services().openURL(c.url));
        const std::string given = AppServices::openableForm(c.url);
        EXPECT_EQ(capture.text(), "info: open url: " + given + (given == c.opened ? "" : std::string(" as ") + c.opened) + "\n");
    }
}

TEST_F(AppServicesTest, RefusalSaysWhy) {
    log::Capture capture;
    services().openURL("file:///etc/passwd");
    services().openURL("http");
    services().openURL("https://a\nb");
    EXPECT_TRUE(
        capture.contains("warn: open url refused (scheme 'file' is not https or market): "
                         "file:///etc/passwd\n"))
        << capture.text();
    EXPECT_TRUE(capture.contains("warn: open url refused (no scheme): http\n"));
    // The newline is escaped so the refused text cannot forge a log line.
    EXPECT_TRUE(capture.contains(
        "warn: open url refused (space or control character in URL): https://a\\x0ab\n"))
        << capture.text();
}

TEST_F(AppServicesTest, HeadlessOnlyLogs) {
    // This program cannot be started, so an attempt to run it would add an error line and break
    // the exact comparison below.
    services().setOpenerProgram("/nonexistent/opener");
    log::Capture capture;
    EXPECT_TRUE(services().openURL("https://velmar.games/privacy"));
    EXPECT_EQ(capture.text(), "info: open url: https://velmar.games/privacy\n");
}

// A file that cannot be opened gives an empty string, which then fails the caller's comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls because the opener is a separate process that may finish after openURL returns. It gives
// up after 500 waits of 10 ms, about five seconds.
bool waitForFile(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        if (access(path.c_str(), F_OK) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The opener gets the URL as its one argument, untouched by any shell and with nothing a
// shell acts on left in it, with stdout on /dev/null (stdout may carry the trace).
TEST_F(AppServicesTest, StartsOpenerWithUrlAsOneArgument) {
    std::string dir = ::testing::TempDir() + "velmar_opener_XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string out = dir + "/args";
    const std::string script = dir + "/opener.sh";
    {
        std::ofstream s(script);
        s << "#!/bin/sh\n"
          << "printf '%s\\n' \"$#\" \"$1\" \"$(readlink /proc/$$/fd/1)\" > '" << out << ".tmp'\n"
          << "mv '" << out << ".tmp' '" << out << "'\n";
    }
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);

    services().setHeadless(false);
    services().setOpenerProgram(script);
    const std::string url = "https://example.com/?a=1&b=$(touch%20x);echo|`id`'\"";
    const std::string opened = "https://example.com/?a=1%26b=%24%28touch%20x%29%3Becho%7C%60id%60%27%22";
    log::Capture capture;
    EXPECT_TRUE(services().openURL(url));
    ASSERT_TRUE(waitForFile(out)) << capture.text();
    EXPECT_EQ(readFile(out), "1\n" + opened + "\n/dev/null\n");
    EXPECT_EQ(capture.count("open url: " + opened), 1);

    // A store app's page reaches the opener as the store's web page.
    std::remove(out.c_str());
    EXPECT_TRUE(services().openURL("market://details?id=com.velmar.game"));
    ASSERT_TRUE(waitForFile(out)) << capture.text();
    EXPECT_EQ(readFile(out), "1\nhttps://play.google.com/store/apps/details?id=com.velmar.game\n/dev/null\n");

    std::remove(out.c_str());
    std::remove(script.c_str());
    rmdir(dir.c_str());
}

TEST_F(AppServicesTest, MissingOpenerIsLogged) {
    services().setHeadless(false);
    services().setOpenerProgram("velmar-no-such-opener-program");
    log::Capture capture;
    EXPECT_TRUE(services().openURL("https://example.com"));  // accepted, but could not open
    EXPECT_EQ(capture.count("error: open url: could not start velmar-no-such-opener-program"), 1)
        << capture.text();
}

TEST_F(AppServicesTest, SystemMemoryFromOsAndOverride) {
    const int os = AppServices::osSystemMemoryMB();
    EXPECT_GT(os, 0);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Widened to long long before multiplying, then cut to whole megabytes: 2097152 pages of 4096
    // bytes give 8192.
    EXPECT_EQ(os, static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024)));
    EXPECT_EQ(services().systemMemoryMB(), os);

    EXPECT_TRUE(services().setSystemMemoryOverride(1024));
    EXPECT_EQ(services().systemMemoryMB(), 1024);
    EXPECT_EQ(services().systemMemoryOverride(), 1024);

    // Zero and negative overrides are refused with one log line each, and the earlier 1024 stays
    // in force.
    log::Capture capture;
    EXPECT_FALSE(services().setSystemMemoryOverride(0));
    EXPECT_FALSE(services().setSystemMemoryOverride(-5));
    EXPECT_EQ(capture.count("system memory override"), 2);
    EXPECT_EQ(services().systemMemoryMB(), 1024);

    services().clearSystemMemoryOverride();
    EXPECT_EQ(services().systemMemoryMB(), os);

    // A full reset must drop an override too, not just the explicit clear above.
    services().setSystemMemoryOverride(512);
    resetServices();
    EXPECT_EQ(services().systemMemoryMB(), os);
}

TEST_F(AppServicesTest, QualityLevelClampsWithLogLine) {
    log::Capture capture;
    EXPECT_EQ(services().setQualityLevel(0), 0);
    EXPECT_EQ(services().currentQuality().name, "Low");
    // Checked before the out-of-range calls, to show that a valid level logs nothing.
    EXPECT_EQ(capture.text(), "");
    // The return value is the level really used: with two levels, 5 becomes 1, and -1 further down
    // becomes 0.
    EXPECT_EQ(services().setQualityLevel(5), 1);
    EXPECT_EQ(services().qualityLevel(), 1);
    EXPECT_TRUE(capture.contains("warn: quality level 5 is outside 0..1; using 1\n"))
        << capture.text();
    EXPECT_EQ(services().setQualityLevel(-1), 0);
    EXPECT_TRUE(capture.contains("warn: quality level -1 is outside 0..1; using 0\n"));
}

TEST_F(AppServicesTest, QualityLevelByName) {
    EXPECT_TRUE(services().setQualityLevelByName("Low"));
    EXPECT_EQ(services().qualityLevel(), 0);
    log::Capture capture;
    // An unknown name is not clamped like a number; the current level stays.
    EXPECT_FALSE(services().setQualityLevelByName("Ultra"));
    EXPECT_EQ(services().qualityLevel(), 0);
    EXPECT_TRUE(capture.contains("no quality level named 'Ultra'; keeping Low"));
}

TEST_F(AppServicesTest, QualityTableReplacementKeepsLevelValid) {
    std::string error;
    auto one = QualitySettings::parse(
        R"({"levels":[{"name":"Only","shadows":false,"heavyEffects":false,"resolution":null,"msaa":0}]})",
        "one.json", error);
    ASSERT_TRUE(one) << error;
    // Starts at level 1 so that the one-level table makes the index invalid and forces it down to
    // 0.
    services().setQualityLevel(1);
    services().setQualityTable(*one);
    EXPECT_EQ(services().qualityLevel(), 0);
    EXPECT_EQ(services().currentQuality().name, "Only");
}

TEST_F(AppServicesTest, FramePacingAndScreenSettings) {
    log::Capture capture;
    EXPECT_TRUE(services().setTargetFrameRate(60));
    EXPECT_EQ(services().targetFrameRate(), 60);
    EXPECT_TRUE(services().setTargetFrameRate(-1));
    EXPECT_FALSE(services().setTargetFrameRate(0));
    EXPECT_FALSE(services().setTargetFrameRate(-2));
    // The -1 accepted above survives the refused 0 and -2.
    EXPECT_EQ(services().targetFrameRate(), -1);

    EXPECT_TRUE(services().setVSyncCount(0));
    EXPECT_FALSE(services().setVSyncCount(5));
    EXPECT_EQ(services().vSyncCount(), 0);

    EXPECT_TRUE(services().setResolution(1920, 1080, true));
    EXPECT_EQ(services().resolution(), (ScreenResolution{1920, 1080, true}));
    EXPECT_FALSE(services().setResolution(0, 1080, false));
    EXPECT_EQ(services().resolution().width, 1920);

    EXPECT_TRUE(services().setSleepTimeout(AppServices::kSleepNever));
    EXPECT_EQ(services().sleepTimeout(), -1);
    EXPECT_FALSE(services().setSleepTimeout(-3));
    // The five refusals are frame rates 0 and -2, vsync count 5, width 0 and sleep timeout -3.
    EXPECT_EQ(capture.count("refused"), 5);
}

TEST_F(AppServicesTest, QuitSetsFlagOnce) {
    log::Capture capture;
    EXPECT_FALSE(services().quitRequested());
    services().quit();
    // The repeated call must not log again, hence the count of one below.
    services().quit();
    EXPECT_TRUE(services().quitRequested());
    EXPECT_EQ(capture.count("quit requested"), 1);
    resetServices();
    EXPECT_FALSE(services().quitRequested());
}

}  // namespace
}  // namespace velmar
