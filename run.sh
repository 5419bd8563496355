#!/usr/bin/env bash
# Sets up (first time only), builds and starts the game. Extra arguments go to velmar,
# e.g. ./run.sh --headless --seconds 5 --trace
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --build build --target velmar
exec build/src/velmar "$@"
