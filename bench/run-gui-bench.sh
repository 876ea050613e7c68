#!/usr/bin/env bash
# Builds tavrisk-gui-bench in Release mode and runs it on the offscreen
# platform. Arguments go to tavrisk-gui-bench, e.g. --size-mib 64 for a quick
# run, or --dir /some/disk to measure on another file system.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${TAVRISK_GUI_BENCH_BUILD:-build-bench-gui}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTAVRISK_BUILD_GUI=ON -DTAVRISK_BUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target tavrisk-gui-bench
QT_QPA_PLATFORM=offscreen exec "$build/bench/gui/tavrisk-gui-bench" "$@"
