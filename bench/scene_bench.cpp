// Scene loading: a generated scene file of 1,000 objects (100 roots of 9 children, half
// of them with a behaviour whose fields include a reference), parsed and built.
// Goal: BM_SceneLoad (parse + build) at most 10 ms. BM_SceneParse and BM_SceneBuild
// report the two halves; the teardown after each build is not timed.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/component_registry.h"
#include "platform/core/world.h"
#include "platform/scene/scene_components.h"
#include "platform/scene/scene_reader.h"

namespace {

using namespace velmar;

// Builds the JSON by plain appending with no escaping, so names must stay free of quotes and
// backslashes. Each separator goes before an element, except the first, because JSON allows no
// trailing comma.
std::string generatedScene(int roots, int childrenEach) {
    std::string s = "{\"objects\": [\n";
    for (int r = 0; r < roots; ++r) {
        std::string name = "Group" + std::to_string(r);
        s += r ? ",\n" : "";
        s += "  {\"name\": \"" + name + "\", \"tag\": \"Group\", \"position\": [" +
             std::to_string(r) + ", 0, 0], \"rotation\": [0, " + std::to_string(r % 360) +
             ", 0],\n   \"children\": [";
        for (int c = 0; c < childrenEach; ++c) {
            s += c ? ", " : "";
            s += "\n    {\"name\": \"Item" + std::to_string(c) + "\", \"position\": [0, " +
                 std::to_string(c) + ", 0], \"scale\": [1, 1, 1]";
            // Even indexes get the component: with nine children these are 0, 2, 4, 6 and 8, so
            // 500 components across 100 groups.
            if (c % 2 == 0) {
                // The reference names the next sibling by path and wraps at the end: in Group3,
                // Item2 points to Group3/Item3 and Item8 to Group3/Item0. The modulo keeps the
                // target among the children that exist.
                s += ", \"components\": [{\"type\": \"SampleCounter\", \"fields\": {\"count\": " +
                     std::to_string(c) + ", \"target\": {\"ref\": \"" + name + "/Item" +
                     std::to_string((c + 1) % childrenEach) + "\"}}}]";
            }
            s += "}";
        }
        s += "]}";
    }
    s += "\n]}\n";
    return s;
}

// The static initialiser runs once, on the first call, so the component types are registered
// before the text reaches parseScene and generation stays outside the timed loops.
const std::string& sceneText() {
    static const std::string text = [] {
        registerSceneComponents(ComponentRegistry::global());
        return generatedScene(100, 9);
    }();
    return text;
}

void BM_SceneLoad(benchmark::State& state) {
    const std::string& text = sceneText();
    World world;
    for (auto _ : state) {
        PrefabLoader prefabs = PrefabLoader::none();
        ParsedScene scene = parseScene(text, "bench/Generated.json", prefabs);
        auto roots = buildScene(world, scene);
        benchmark::DoNotOptimize(roots.data());
        // Unloading empties the shared world for the next pass. The parsed scene and the roots
        // list are destroyed after timing resumes, so their cleanup is counted.
        state.PauseTiming();
        world.unloadScene();
        state.ResumeTiming();
    }
    // Fixed by hand from 100 roots plus 100 x 9 children; it must change with the arguments in
    // sceneText.
    state.counters["objects"] = 1000;
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

void BM_SceneParse(benchmark::State& state) {
    const std::string& text = sceneText();
    for (auto _ : state) {
        PrefabLoader prefabs = PrefabLoader::none();
        ParsedScene scene = parseScene(text, "bench/Generated.json", prefabs);
        benchmark::DoNotOptimize(scene.roots.data());
    }
    // Total bytes parsed, which the library reports as throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SceneParse)->Unit(benchmark::kMillisecond);

void BM_SceneBuild(benchmark::State& state) {
    PrefabLoader prefabs = PrefabLoader::none();
    // Parsed once, outside the loop: every pass builds from this same object, so buildScene must
    // leave it reusable.
    ParsedScene scene = parseScene(sceneText(), "bench/Generated.json", prefabs);
    World world;
    for (auto _ : state) {
        auto roots = buildScene(world, scene);
        benchmark::DoNotOptimize(roots.data());
        state.PauseTiming();
        world.unloadScene();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SceneBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
