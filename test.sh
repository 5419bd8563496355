#!/usr/bin/env bash
# Sets up (first time only), builds everything and runs the whole test suite.
#   ./test.sh             the suite
#   ./test.sh --sanitize  the suite again, built with address and undefined-behaviour sanitizers
#   ./test.sh --tsan      the threaded tests (ads, analytics, hand-off) built with the thread sanitizer
#   ./test.sh --fuzz [S]  every fuzz target for S seconds each (default 60), seeded from fuzz/seeds
#   ./test.sh --release   Release builds (-O3) with g++ and with clang, as packagers build
#   ./test.sh --package   the Debian package (CPack) from the suite's build, checked and run
# Our own runs treat compiler warnings as errors (VELMAR_WERROR); a player's build does not.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}  # test jobs: as many as build jobs

# The drawn tests (window, screenshots, GL renderers) need a display: where there is
# none, the suite runs on a virtual X server. Sound goes to SDL's silent driver.
with_display() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
        xvfb-run -a -s "-screen 0 1280x720x24" "$@"
    else
        "$@"
    fi
}
export SDL_AUDIODRIVER=dummy

# configure DIR [CMAKE ARGS...]: a build directory with warnings as errors, configured the
# first time (or turned to warnings as errors if an earlier run configured it without).
configure() {
    local dir=$1
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S . -B "$dir" -G Ninja -DVELMAR_WERROR=ON "$@"
    elif ! grep -q '^VELMAR_WERROR:BOOL=ON' "$dir/CMakeCache.txt"; then
        cmake -S . -B "$dir" -DVELMAR_WERROR=ON >/dev/null
    fi
}

case "${1:-}" in
    "")
        configure build -DCMAKE_BUILD_TYPE=Release
        cmake --build build
        with_display ctest --test-dir build --output-on-failure -j "$jobs"
        ;;
    --sanitize)
        # Built with clang, the suite's build being g++'s: every file of the game and its
        # tests goes through both compilers' warnings.
        CXX=clang++ configure build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMAR_SANITIZE=ON -DVELMAR_BENCH=OFF
        cmake --build build-asan
        # Leaks inside the system's OpenGL, X11 and SDL libraries are theirs, not ours;
        # tests/lsan.supp names those libraries and nothing else. The crash levels'
        # winning routes played on the real clock in a window are left to the plain suite:
        # they compare a window's drive with the virtual clock's, which the sanitizers'
        # slow frames often stall; the game code they run, the headless routes and the
        # other window tests run here too.
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
            LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
            with_display ctest --test-dir build-asan --output-on-failure -j "$jobs" \
            -E 'WindowedWinTest'
        ;;
    --tsan)
        # Only the code that runs on several threads and its tests: the SDKs' workers, the
        # hand-off to the main thread and the game code the SDK events reach, and the
        # sound (the mixer fed from the device's thread, the clip library's worker).
        tsan_tests=(handoff_tests ads_sdk_tests analytics_sdk_tests ads_tests audio_tests)
        configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMAR_TSAN=ON -DVELMAR_BENCH=OFF
        cmake --build build-tsan --target "${tsan_tests[@]}" analytics_kill_writer
        failed=0
        for t in "${tsan_tests[@]}"; do
            bin=$(find build-tsan/tests -name "$t" -type f -perm -u+x | head -n 1)
            echo "tsan: $t"
            TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$bin" --gtest_brief=1 || failed=1
        done
        [ "$failed" -eq 0 ] || { echo "tsan: a test failed or raced" >&2; exit 1; }
        echo "tsan: every threaded test ran clean"
        ;;
    --fuzz)
        seconds=${2:-60}
        CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMAR_FUZZ=ON \
            -DVELMAR_TESTS=OFF -DVELMAR_BENCH=OFF
        cmake --build build-fuzz --target fuzzers
        # As many targets at once as there are build jobs; each prints its lines when it ends.
        fuzz_one() {
            local target=$1 name corpus log
            name=$(basename "$target" _fuzz)
            corpus=$(mktemp -d)
            log=$(mktemp)
            # A failing input is kept in build-fuzz/, never in the source tree.
            if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
                -artifact_prefix="build-fuzz/$name-" "$corpus" "fuzz/seeds/$name" >"$log" 2>&1; then
                tail -n 60 "$log"
                echo "fuzz: $name failed" >&2
                rm -rf "$corpus" "$log"
                return 1
            fi
            echo "fuzz: $name ran ${seconds}s: $(grep -E "^Done|DONE" "$log" | tail -n 1)"
            rm -rf "$corpus" "$log"
        }
        running=0
        failed=0
        for target in build-fuzz/fuzz/*_fuzz; do
            fuzz_one "$target" &
            running=$((running + 1))
            if [ "$running" -ge "$jobs" ]; then
                wait -n || failed=1
                running=$((running - 1))
            fi
        done
        while [ "$running" -gt 0 ]; do
            wait -n || failed=1
            running=$((running - 1))
        done
        [ "$failed" -eq 0 ] || { echo "fuzz: a target failed" >&2; exit 1; }
        echo "fuzz: every target ran clean"
        ;;
    --release)
        # What a packager runs (cmake -DCMAKE_BUILD_TYPE=Release), with both compilers;
        # built, not run: the suite itself runs on g++'s Release build in build/.
        CXX=g++ configure build-release -DCMAKE_BUILD_TYPE=Release
        cmake --build build-release
        CXX=clang++ configure build-release-clang -DCMAKE_BUILD_TYPE=Release
        cmake --build build-release-clang
        echo "release: g++ and clang built clean"
        ;;
    --package)
        # The .deb a player installs, made from the suite's build (stripped), then checked:
        # its dependencies, its files, and the program unpacked from it played headless.
        configure build -DCMAKE_BUILD_TYPE=Release
        cmake --build build
        rm -rf build/package
        (cd build && cpack -G DEB -B package >/dev/null)
        scripts/check-package.sh build/package/velmar_*.deb
        ;;
    *)
        echo "usage: ./test.sh [--sanitize | --tsan | --fuzz [SECONDS] | --release | --package]" >&2
        exit 2
        ;;
esac
