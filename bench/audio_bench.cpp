// The sound's costs, on the real content:
//   BM_MixBuffer/N: one device buffer (512 frames, 11.6 ms of sound) of N playing voices
//     with their own stereo places and a level glide each, through the limiter: the
//     audio thread's work per buffer, which must stay far below the buffer's length.
//   BM_LoadSounds: reading and checking content/sounds.json, which is all a start-up
//     does now (nothing is rendered).
//   BM_RenderEveryClip: synthesising every clip of the file, what a start-up used to do
//     and what a sound device's worker now does in the background.
// Each program fails loudly when the content it measures cannot be read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/clip_library.h"
#include "platform/audio/mixer.h"
#include "platform/audio/spatial_gains.h"

namespace {

using namespace velmar;

const std::filesystem::path kSounds = std::filesystem::path(VELMAR_CONTENT_DIR) / "sounds.json";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "audio_bench: %s\n", what.c_str());
    std::exit(1);
}

void BM_MixBuffer(benchmark::State& state) {
    ClipLibrary library;
    if (auto err = library.load(kSounds)) fail(*err);
    const std::vector<std::string> names = library.names();
    Mixer mixer;
    const auto voices = static_cast<int>(state.range(0));
    std::vector<Voice> playing;
    for (int v = 0; v < voices; ++v) {
        Voice voice;
        voice.source = ObjectId{static_cast<std::uint32_t>(v + 1), 1};
        voice.sound = library.find(names[static_cast<std::size_t>(v) % names.size()])->sound();
        voice.loop = true;
        voice.pitch = 0.8f + 0.05f * static_cast<float>(v);
        StereoGains g = panGains(-1 + 2 * static_cast<float>(v) / static_cast<float>(voices));
        voice.left = g.left;
        voice.right = g.right;
        voice.sound->samples();  // rendered beforehand, as a device's back end makes sure
        playing.push_back(voice);
        mixer.play(voice);
    }
    std::vector<float> out(2 * 512);
    int buffer = 0;
    for (auto _ : state) {
        // Every source moves a little each frame, about one change a buffer.
        Voice& moved = playing[static_cast<std::size_t>(buffer++ % voices)];
        moved.volume = 0.5f + 0.5f * static_cast<float>(buffer % 7) / 7;
        mixer.change(moved);
        mixer.mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    // Seconds of sound mixed per second of work: far above 1, or the device starves.
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 512.0 / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixBuffer)->Arg(4)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_LoadSounds(benchmark::State& state) {
    for (auto _ : state) {
        ClipLibrary library;
        if (auto err = library.load(kSounds)) fail(*err);
        benchmark::DoNotOptimize(library.size());
    }
}
BENCHMARK(BM_LoadSounds)->Unit(benchmark::kMillisecond);

void BM_RenderEveryClip(benchmark::State& state) {
    for (auto _ : state) {
        ClipLibrary library;
        if (auto err = library.load(kSounds)) fail(*err);
        for (const std::string& name : library.names())
            benchmark::DoNotOptimize(library.find(name)->samples().data());
    }
}
BENCHMARK(BM_RenderEveryClip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
