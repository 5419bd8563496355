// Feeds any bytes to the readers of --ads and --analytics. Whatever they are, a reader
// either gives settings inside their documented ranges or refuses with a one-line
// message; it never does both, and never crashes. Any breach aborts.
//
// Seeds: fuzz/seeds/sdk_settings/ (settings as players write them, good and bad).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ads_sdk/simulated_ads_settings.h"
#include "platform/analytics_sdk/local_analytics.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "sdk_settings_fuzz: %s for '%.*s'\n", what, static_cast<int>(text.size()),
                 text.data());
    std::abort();
}

bool within(double v, double low, double high) {
    return std::isfinite(v) && v >= low && v <= high;
}

void checkRefusal(const std::string& error, std::string_view text) {
    if (error.empty() || error.find('\n') != std::string::npos) fail("a refusal without a one-line message", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto ads = velmar::ads::parseAdsSettings(text, error)) {
        if (!within(ads->fill, 0, 1) || !within(ads->latency, 0, 60) || !within(ads->initSeconds, 0, 60) ||
            !within(ads->length, 0.5, 120)) {
            fail("ad settings out of range", text);
        }
    } else {
        checkRefusal(error, text);
    }
    error.clear();
    if (auto analytics = velmar::analytics::parseAnalyticsSettings(text, error)) {
        if (!within(analytics->checkSeconds, 0, 60)) fail("a check time out of range", text);
    } else {
        checkRefusal(error, text);
    }
    return 0;
}
