// The --trace output: one JSON object per line on stdout, each with "ev" (what
// happened) and "t" (seconds of loop time), e.g. {"ev":"scene","t":0,"name":"Menu"}.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

namespace velmar {

class Trace {
public:
    explicit Trace(std::FILE* out = stdout) : out_(out) {}
    void setLoopTime(double t) { loopTime_ = t; }
    double loopTime() const { return loopTime_; }
    void emit(std::string_view ev,
              nlohmann::ordered_json fields = nlohmann::ordered_json::object());  // one line

private:
    std::FILE* out_;
    double loopTime_ = 0;
};

}  // namespace velmar
