// The writer that the analytics kill test SIGKILLs: it logs events through the local
// analytics service in argv[1], numbered from argv[2] on, and only after logEvent has
// returned with the line on disk writes the number as one line ("N\n", one write(2)) to
// stdout. It stops by itself when stdout is closed, after a minute, or when the service
// says it cannot keep events (exit status 3).
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/analytics_sdk/local_analytics.h"
#include "platform/app/log.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: analytics_kill_writer DATA_DIR FIRST_NUMBER\n");
        return 2;
    }
    std::atomic<bool> failing{false};
    velmar::log::setSink([&](velmar::log::Level level, std::string_view text) {
        if (level == velmar::log::Level::Error) failing = true;
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    });
    velmar::analytics::LocalAnalytics analytics(argv[1], {"velmar", "com.velmar.killtest"}, {},
                                                velmar::TimedWorker::Clock::Virtual);
    // A long value, so that lines often cross a page of the file.
    const std::string padding(90, 'p');
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (long n = std::atol(argv[2]); std::chrono::steady_clock::now() < deadline; ++n) {
        analytics.logEvent("kill_test", {{"n", std::to_string(n)}, {"padding", padding}});
        if (failing) return 3;
        char line[24];
        int length = std::snprintf(line, sizeof line, "%ld\n", n);
        if (::write(STDOUT_FILENO, line, static_cast<size_t>(length)) != length) return 0;
    }
    return 0;
}
