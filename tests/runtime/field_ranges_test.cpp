// Every number a scene file can set has a range that the reader enforces, and the file
// formats' notes give it: a new number field without one, or a range changed without its
// note, fails here, naming it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ads/ads_components.h"
#include "crash/crash_components.h"
#include "garage/garage_components.h"
#include "platform/core/component_registry.h"
#include "platform/runtime/component_types.h"
#include "screens/screen_components.h"
#include "stunt/stunt_components.h"

namespace velmar {
namespace {

TEST(FieldRanges, EveryNumberFieldOfEveryTypeHasARange) {
    ComponentRegistry registry;
    registerPlatformComponents(registry);
    VelmarGame::registerCrashComponents(registry);
    VelmarGame::registerScreenComponents(registry);
    VelmarGame::registerGarageComponents(registry);
    VelmarGame::registerStuntComponents(registry);
    VelmarPkg::registerAdsComponents(registry);
    // The file formats' notes list each range in a table row per type.
    std::ifstream docsFile(std::string(VELMAR_SOURCE_DIR) + "/docs/scene-files.md");
    std::stringstream docs;
    docs << docsFile.rdbuf();
    auto docsRow = [&docs](const std::string& type) {
        std::string text = docs.str();
        std::size_t at = text.find("\n| `" + type + "` |");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at + 1) - at);
    };
    std::vector<std::string> missing;
    std::size_t ranged = 0;
    for (const std::string& name : registry.names()) {
        for (const FieldInfo& f : registry.find(name)->fields) {
            if (f.numeric && !f.range) missing.push_back(name + "." + f.name);
            if (f.range) {
                ++ranged;
                EXPECT_LE(f.range->min, f.range->max) << name << "." << f.name;
                std::string documented = "`" + f.name + "` " + rangeNumber(f.range->min) + " to " +
                                         rangeNumber(f.range->max);
                EXPECT_NE(docsRow(name).find(documented), std::string::npos)
                    << "docs/scene-files.md does not give " << name << " " << documented;
            }
        }
    }
    std::string list;
    for (const std::string& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << "number fields without a range:" << list;
    EXPECT_GT(ranged, 0u);
}

}  // namespace
}  // namespace velmar
