// The settings store: a durable commit of 50 changed keys (fsyncs included, so this
// measures the disk as much as the code), and a load of a 50-key file.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/settings_store.h"
#include "platform/store/store_file.h"

namespace {

// The load and commit benchmarks multiply their iterations by this count, so their item rates are
// per key and hold only while gameKeys() returns exactly this many distinct keys.
constexpr int kKeys = 50;

// A fresh directory under the system's temporary directory, removed afterwards.
class BenchDir {
  public:
    explicit BenchDir(const char* what) {
        // The process id separates concurrent runs, and the clock reading separates directories
        // made within one run.
        path_ = std::filesystem::temp_directory_path() /
                ("velmar-store-bench-" + std::string(what) + "-" + std::to_string(::getpid()) +
                 "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(path_);
    }
    ~BenchDir() {
        // The error_code overload reports a failed removal through ec instead of throwing, which
        // inside a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would name the same directory, and the first of the two destroyed would delete it
    // under the other.
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Game-like keys: "TotalEarning", "TotalLvlUnlock1", "2Color5", "3UnlockCar"...
std::vector<std::string> gameKeys() {
    std::vector<std::string> keys = {"TotalEarning", "TotalLvlUnlock1", "TotalLvlUnlock2"};
    // Three fixed keys plus two per car: 24 cars (0 to 23) bring the list to 51, and the resize
    // below drops the last, "23Color2". The car number in front keeps the keys distinct.
    for (int car = 0; keys.size() < kKeys; ++car) {
        keys.push_back(std::to_string(car) + "UnlockCar");
        keys.push_back(std::to_string(car) + "Color" + std::to_string(car % 7));
    }
    keys.resize(kKeys);
    return keys;
}

void BM_Commit50ChangedKeys(benchmark::State& state) {
    BenchDir dir("commit");
    const auto keys = gameKeys();
    // Declared after dir, so the store is destroyed before its directory is removed.
    velmar::SettingsStore store(dir.path());
    int value = 0;
    for (const auto& key : keys) store.setInt(key, value);
    if (!store.commit()) state.SkipWithError("commit failed");
    for (auto _ : state) {
        // A new value each round makes all 50 keys differ from what was last committed.
        ++value;
        for (const auto& key : keys) store.setInt(key, value);
        if (!store.commit()) {
            state.SkipWithError("commit failed");
            // SkipWithError does not leave a range-for loop by itself, so the break is needed.
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_Commit50ChangedKeys)->Unit(benchmark::kMicrosecond);

void BM_Load50KeyFile(benchmark::State& state) {
    BenchDir dir("load");
    const auto keys = gameKeys();
    {
        // The inner scope destroys the writing store before timing starts; the loop then builds a
        // new store from the directory each time.
        velmar::SettingsStore store(dir.path());
        for (std::size_t i = 0; i < keys.size(); ++i)
            store.setInt(keys[i], static_cast<int>(i * 1000));
        if (!store.commit()) state.SkipWithError("commit failed");
    }
    for (auto _ : state) {
        velmar::SettingsStore store(dir.path());
        benchmark::DoNotOptimize(store.getInt("TotalEarning"));
        // Keys are distinct, so a full load holds exactly as many values as were written.
        if (store.values().size() != keys.size()) {
            state.SkipWithError("load lost keys");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_Load50KeyFile)->Unit(benchmark::kMicrosecond);

// The parser alone, without the file system.
void BM_Decode50KeyFile(benchmark::State& state) {
    velmar::StoreValues values;
    const auto keys = gameKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) values[keys[i]] = static_cast<int>(i * 1000);
    // Encoded once outside the loop, so only decoding is timed.
    const std::string file = velmar::encodeStore(values);
    for (auto _ : state) {
        auto result = velmar::decodeStore(file);
        benchmark::DoNotOptimize(result.values.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_Decode50KeyFile);

}  // namespace

BENCHMARK_MAIN();
