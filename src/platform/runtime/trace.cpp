#include "platform/runtime/trace.h"

#include <cmath>

namespace velmar {

void Trace::emit(std::string_view ev, nlohmann::ordered_json fields) {
    nlohmann::ordered_json line;
    line["ev"] = ev;
    // Loop time in whole microseconds keeps lines short and stable across runs.
    line["t"] = std::round(loopTime_ * 1e6) / 1e6;
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

}  // namespace velmar
