#!/usr/bin/env bash
# Builds tavrisk-cli and tavrisk-bench in Release mode and runs the benchmark.
# Arguments go to tavrisk-bench, e.g. --size-mib 64 for a quick run, or
# --dir /some/disk to measure on another file system.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${TAVRISK_BENCH_BUILD:-build-bench}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTAVRISK_BUILD_GUI=OFF -DTAVRISK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target tavrisk-cli tavrisk-bench
exec "$build/bench/tavrisk-bench" "$@"
