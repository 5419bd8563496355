#!/usr/bin/env bash
# Installs every Debian package Velmar needs to build, test and run, then configures
# the build. Safe to run again: packages already present are not reinstalled.
# Works as root, or as a normal user through sudo. Non-interactive.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config ccache
    libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev libcli11-dev libglm-dev
    libbullet-dev           # rigid bodies, joints, the raycast vehicle
    libsdl2-dev libepoxy-dev   # the window, input devices, sound; OpenGL function loading
    libstb-dev fonts-dejavu-core   # font rasterising and PNG writing; the interface font
    xvfb xauth libgl1-mesa-dri     # a virtual display with software OpenGL for the drawn tests
    xdotool                 # real key presses into a window, for the recorded-session test
    clang libclang-rt-dev   # fuzzing (libFuzzer) and the sanitizer runtime
    desktop-file-utils appstream groff-base   # checking the desktop entry, metadata, manual
    dpkg-dev file           # the Debian package: its dependencies from the linked libraries
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        as_root=()
    elif command -v sudo >/dev/null 2>&1; then
        as_root=(sudo)
    else
        echo "setup: these packages are missing and there is no sudo: ${missing[*]}" >&2
        exit 1
    fi
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${VELMAR_BUILD_DIR:-build}
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
