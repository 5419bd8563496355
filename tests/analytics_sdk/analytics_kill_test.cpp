// THE ANALYTICS KILL TEST: a writer process (analytics_kill_writer) logs numbered events
// and reports each number only once logEvent has returned; it is SIGKILLed at random
// moments, many times over one data folder. After each kill every line of
// analytics.jsonl is whole and valid JSON, the events are in order with none twice, and
// every reported event is there. The only thing a kill may leave is an unfinished last
// line of an event that was never reported, which the next writer's open cuts off.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "platform/analytics_sdk/analytics_log.h"
#include "store/store_test_util.h"
#include "support/killed_writer.h"

namespace velmar::analytics {
namespace {

int roundsToRun() {
    if (const char* env = std::getenv("VELMAR_ANALYTICS_KILL_ROUNDS")) {
        int n = std::atoi(env);
        if (n > 0) return n;
    }
    return 150;
}

// The numbers of the whole lines, checking each is an event of the writer; `tail` gets
// whatever follows the last newline.
std::vector<long> wholeLines(const std::string& text, std::string& tail) {
    std::vector<long> numbers;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        auto line = nlohmann::json::parse(text.substr(start, nl - start), nullptr, false);
        EXPECT_TRUE(line.is_object() && line.value("name", "") == "kill_test")
            << "a line that is not a whole event: " << text.substr(start, nl - start);
        if (!line.is_object()) continue;
        numbers.push_back(std::stol(line["params"].value("n", "-1")));
    }
    tail = text.substr(start);
    return numbers;
}

TEST(AnalyticsKill, EveryReportedEventSurvivesSigkillAndNoLineIsTorn) {
    store_test::TempDir dir;
    const int rounds = roundsToRun();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    long next = 0;  // the first number of the next writer
    int tornTails = 0, inFlightLanded = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fd = -1;
        pid_t pid = test::spawnWriter(VELMAR_ANALYTICS_KILL_WRITER, {dir.path().string(), std::to_string(next)}, fd);
        ASSERT_GT(pid, 0) << "cannot start " << VELMAR_ANALYTICS_KILL_WRITER;
        test::WriterReports reports(fd);
        // Most rounds let the writer get going; one in five kills it at its start.
        if (rng() % 5 != 0 && !reports.waitForLine(std::chrono::seconds(10))) {
            test::killWriter(pid, reports);
            FAIL() << "the writer reported nothing within 10 s";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng)));
        ASSERT_TRUE(test::killWriter(pid, reports)) << "the writer ended by itself";
        ASSERT_FALSE(reports.sawGarbage());

        std::string tail;
        const std::vector<long> numbers = wholeLines(store_test::readFile(dir / "analytics.jsonl"), tail);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            ASSERT_EQ(numbers[i], static_cast<long>(i)) << "events out of order, twice or missing";
        }
        const long kept = static_cast<long>(numbers.size());  // events 0 .. kept-1 are there
        ASSERT_GT(kept, reports.last()) << "an event reported as written is missing";
        ASSERT_LE(kept, std::max(reports.last(), next - 1) + 2) << "more events than were written";
        if (kept == reports.last() + 2) ++inFlightLanded;
        if (!tail.empty()) {
            ++tornTails;
            // Only the event after the last reported one can have been in the middle of
            // its write.
            ASSERT_EQ(kept, std::max(reports.last(), next - 1) + 1) << "a torn line of a reported event";
        }
        next = kept;
    }
    // The next open leaves only whole lines.
    AnalyticsLog log(dir.path());
    std::string error;
    std::vector<std::string> notes;
    ASSERT_TRUE(log.open(error, notes)) << error;
    std::string tail;
    EXPECT_EQ(static_cast<long>(wholeLines(store_test::readFile(dir / "analytics.jsonl"), tail).size()), next);
    EXPECT_EQ(tail, "");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("[ kill test ] %d rounds in %.1f s: %ld events kept, %d kills landed an event before "
                "its report, %d left an unfinished line\n",
                rounds, seconds, next, inFlightLanded, tornTails);
    EXPECT_GT(next, rounds) << "the writer hardly wrote: the test exercises little";
}

}  // namespace
}  // namespace velmar::analytics
