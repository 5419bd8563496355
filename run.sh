#!/usr/bin/env bash
# Sets up (first time only), builds and starts the game. Extra arguments go to velmar,
# e.g. ./run.sh --headless --seconds 5 --trace
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh >&2  # build chatter on stderr: stdout is the game's (--trace, --dump-tree)
cmake --build build --target velmar >&2
exec build/src/velmar "$@"
