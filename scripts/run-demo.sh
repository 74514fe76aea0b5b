#!/usr/bin/env bash
# Installs what is missing, builds the engine, stages the demo game and starts it in a window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
# build/ is the player's: the tests build in build-test/, so neither rebuilds the other.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DGORV_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target gorv_demo
# The engine reads and writes in its own folder: run the staged copy, never the source tree.
# Restaging keeps the player's save folder and console log there.
exec "$root/build/demo/gorv" "$@"
