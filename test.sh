#!/usr/bin/env bash
# Builds everything into build/ and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/ensure-packages.sh
tavrisk_ensure_packages "${TAVRISK_PACKAGES[@]}" "${TAVRISK_TEST_PACKAGES[@]}"

extra=()
[ "${CI:-}" = "true" ] && extra+=(-DTAVRISK_WERROR=ON)
cmake --preset default "${extra[@]}" >/dev/null
cmake --build --preset default
ctest --preset default
