#!/usr/bin/env bash
# Builds the program into build/ and starts it; arguments are passed on.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/ensure-packages.sh
tavrisk_ensure_packages "${TAVRISK_PACKAGES[@]}"

cmake --preset default >/dev/null
cmake --build --preset default
if [ -x build/app/tavrisk ]; then
  exec build/app/tavrisk "$@"
fi
exec build/cli/tavrisk-cli --help
