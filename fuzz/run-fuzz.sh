#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each one in turn for
# SECONDS (default 600), one process, starting from the seed corpus in
# fuzz/corpus. New inputs go to build-fuzz/fuzz-work, never into the
# repository; a failing input is kept in build-fuzz/fuzz-artifacts.
# Usage: fuzz/run-fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(unpack list extract strong_reader)

source scripts/ensure-packages.sh
tavrisk_ensure_packages "${TAVRISK_FUZZ_PACKAGES[@]}"
cmake --preset fuzz -DTAVRISK_WERROR=ON >/dev/null
cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}"

work=build-fuzz/fuzz-work
artifacts=build-fuzz/fuzz-artifacts
mkdir -p "$artifacts"
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  echo "== fuzz_$target for ${seconds}s"
  log="$work/$target.log"
  if ! build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -artifact_prefix="$artifacts/$target-" -print_final_stats=1 \
      "$work/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz_$target FAILED: see $log and $artifacts" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
done
