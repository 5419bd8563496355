// The audio's two meeting points between threads, under load: the mixer's command queue
// (the main thread playing, changing and stopping voices while the device's thread
// mixes) and the clip library's worker (rendering clips while the main thread asks for
// the same samples, and while a reload stops it). Run under the thread sanitizer by
// ./test.sh --tsan; here they check that what is heard stays whole.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/audio/clip_library.h"
#include "platform/audio/limiter.h"
#include "platform/audio/mixer.h"

namespace velmar {
namespace {

constexpr const char* kClips = R"({"clips": [
  {"name": "a", "duration": 0.5, "layers": [{"wave": "saw", "frequency": 220}]},
  {"name": "b", "duration": 0.5, "layers": [{"wave": "noise", "cutoff": 2000}]},
  {"name": "c", "duration": 0.5, "layers": [{"wave": "square", "notes": ["C4", "E4"], "step": 0.2}]},
  {"name": "d", "duration": 0.5, "layers": [{"wave": "triangle", "frequency": 330, "sweepTo": 110}]}]})";

TEST(AudioThreads, TheDeviceMixesWhileTheGameChangesItsVoices) {
    ClipLibrary library;
    ASSERT_EQ(library.parse(kClips, "sounds.json"), std::nullopt);
    std::vector<std::shared_ptr<const ClipSound>> sounds;
    for (const char* name : {"a", "b", "c", "d"}) {
        sounds.push_back(library.find(name)->sound());
        sounds.back()->samples();  // as the device's back end makes sure before a start
    }
    Mixer mixer;
    std::atomic<bool> done{false};
    std::atomic<int> buffers{0};
    std::atomic<bool> wild{false};
    std::thread device([&] {
        std::vector<float> out(2 * 512);
        while (!done.load()) {
            mixer.mix(out.data(), 512);
            for (float s : out) wild = wild || !std::isfinite(s) || std::fabs(s) > Limiter::kCeiling;
            ++buffers;
        }
    });
    for (int i = 0; i < 4000; ++i) {
        Voice v;
        v.source = ObjectId{static_cast<std::uint32_t>(i % 12 + 1), 1};
        v.sound = sounds[static_cast<std::size_t>(i) % sounds.size()];
        v.volume = 1;
        v.left = 1.4f;
        v.loop = i % 3 == 0;
        switch (i % 4) {
            case 0: mixer.play(v); break;
            case 1: mixer.change(v); break;
            case 2: if (i % 8 == 2) mixer.stop(v.source); break;
            case 3: if (i % 400 == 3) mixer.stopAll(); else mixer.play(v); break;
        }
        if (i % 100 == 0) std::this_thread::yield();
    }
    while (buffers.load() < 50) std::this_thread::yield();
    done = true;
    device.join();
    EXPECT_FALSE(wild) << "a sample out of range or not a number";
}

TEST(AudioThreads, TheWorkerAndThePlayersShareEachRendering) {
    for (int round = 0; round < 20; ++round) {
        ClipLibrary library;
        ASSERT_EQ(library.parse(kClips, "sounds.json"), std::nullopt);
        library.prepareInBackground();
        // The main thread asks for the same clips the worker renders, in another order.
        for (const char* name : {"d", "c", "b", "a"}) {
            EXPECT_EQ(library.find(name)->samples().size(), library.find(name)->frameCount());
        }
        if (round % 2 == 0) {
            // A reload while the worker may still run: it stops, nothing dangles.
            ASSERT_EQ(library.parse(kClips, "sounds.json"), std::nullopt);
            library.prepareInBackground();
        }
        library.waitForPreparation();
        for (const std::string& name : library.names()) EXPECT_TRUE(library.find(name)->rendered());
    }
}

}  // namespace
}  // namespace velmar
