// The analytics log on disk: lines appended whole, an unfinished last line (a kill in
// the middle of a write) cut off at the next open, a tail that is none of ours kept
// aside, and nothing but a plain file ever opened.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/analytics_sdk/analytics_log.h"
#include "store/store_test_util.h"

namespace velmar::analytics {
namespace {

namespace fs = std::filesystem;
using store_test::readFile;
using store_test::TempDir;
using store_test::writeFile;

TEST(AnalyticsLog, AppendsWholeLinesAndCreatesItsFolder) {
    TempDir dir;
    AnalyticsLog log(dir / "new" / "folder");
    std::string error;
    std::vector<std::string> notes;
    ASSERT_TRUE(log.open(error, notes)) << error;
    ASSERT_TRUE(log.append(R"({"name":"a"})", error)) << error;
    ASSERT_TRUE(log.append(R"({"name":"b"})", error)) << error;
    EXPECT_EQ(readFile(log.path()), "{\"name\":\"a\"}\n{\"name\":\"b\"}\n");
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(log.append("two\nlines", error)) << "a line never holds a newline";
    EXPECT_FALSE(log.append(std::string(AnalyticsLog::kMaxLineBytes + 1, 'x'), error));
    EXPECT_EQ(readFile(log.path()), "{\"name\":\"a\"}\n{\"name\":\"b\"}\n") << "refused lines leave no trace";

    AnalyticsLog again(dir / "new" / "folder");  // the next run appends after them
    ASSERT_TRUE(again.open(error, notes)) << error;
    ASSERT_TRUE(again.append(R"({"name":"c"})", error));
    EXPECT_EQ(readFile(log.path()), "{\"name\":\"a\"}\n{\"name\":\"b\"}\n{\"name\":\"c\"}\n");
}

TEST(AnalyticsLog, AnUnfinishedLastLineIsCutOffAtTheNextOpen) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;  // once opened
        bool noted;
    };
    const Case cases[] = {
        {"whole lines", "{\"a\":1}\n{\"b\":2}\n", "{\"a\":1}\n{\"b\":2}\n", false},
        {"a torn last line", "{\"a\":1}\n{\"b\":", "{\"a\":1}\n", true},
        {"only a torn line", "{\"na", "", true},
        {"empty", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir / "analytics.jsonl", c.before);
        AnalyticsLog log(dir.path());
        std::string error;
        std::vector<std::string> notes;
        ASSERT_TRUE(log.open(error, notes)) << error;
        EXPECT_EQ(readFile(log.path()), c.after);
        EXPECT_EQ(notes.size(), c.noted ? 1u : 0u);
        if (c.noted) {
            EXPECT_NE(notes[0].find("unfinished last line"), std::string::npos) << notes[0];
        }
        ASSERT_TRUE(log.append("{\"c\":3}", error));
        EXPECT_EQ(readFile(log.path()), c.after + "{\"c\":3}\n") << "new lines start on a line of their own";
    }
}

TEST(AnalyticsLog, ATailNoLineOfOursCouldLeaveIsKeptAsideAndANewLogBegun) {
    TempDir dir;
    const std::string foreign = "{\"a\":1}\n" + std::string(AnalyticsLog::kMaxLineBytes + 10, 'z');
    writeFile(dir / "analytics.jsonl", foreign);
    writeFile(dir / "analytics.jsonl.damaged", "an earlier one");
    AnalyticsLog log(dir.path());
    std::string error;
    std::vector<std::string> notes;
    ASSERT_TRUE(log.open(error, notes)) << error;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("analytics.jsonl.damaged-2"), std::string::npos) << notes[0];
    EXPECT_EQ(readFile(dir / "analytics.jsonl.damaged-2"), foreign) << "nothing is lost";
    EXPECT_EQ(readFile(dir / "analytics.jsonl.damaged"), "an earlier one");
    EXPECT_EQ(readFile(log.path()), "");
}

TEST(AnalyticsLog, OpensNothingButAPlainFile) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;  // what sits at analytics.jsonl
        const char* message;
    };
    const Case cases[] = {
        {"a symbolic link",
         [](const fs::path& at) {
             writeFile(at.parent_path() / "target", "keep me");
             fs::create_symlink(at.parent_path() / "target", at);
         },
         "symbolic link"},
        {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
         "not a regular file"},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.plant(dir / "analytics.jsonl");
        AnalyticsLog log(dir.path());
        std::string error;
        std::vector<std::string> notes;
        EXPECT_FALSE(log.open(error, notes)) << "opened (and did not block)";
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_FALSE(log.append("{}", error));
        if (fs::exists(dir / "target")) {
            EXPECT_EQ(readFile(dir / "target"), "keep me");
        }
    }
}

}  // namespace
}  // namespace velmar::analytics
