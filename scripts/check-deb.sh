#!/usr/bin/env bash
# Builds the Debian package from a build folder (default: build/, the default
# preset's, already built), runs lintian on it (any error fails), then installs
# it with apt-get into a clean Debian 12 root made by debootstrap and runs
# both programs from there: tavrisk-cli --version and a hide/retrieve round
# trip, tavrisk --version, and the GUI starting on an X server (Xvfb).
# Needs root (or sudo) and the Debian mirror; CI runs it after ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
source scripts/ensure-packages.sh
tavrisk_ensure_packages "${TAVRISK_DEB_CHECK_PACKAGES[@]}" dpkg-dev

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
work=$(mktemp -d /var/tmp/tavrisk-deb.XXXXXX)
cleanup() { $sudo rm -rf --one-file-system "$work"; }
trap cleanup EXIT

echo "== cpack"
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb=$(echo "$work"/out/tavrisk_*.deb)
version=$(dpkg-deb -f "$deb" Version)
dpkg-deb -I "$deb"

echo "== lintian"
# Errors fail; warnings and notes are shown.
lintian --fail-on error --display-info "$deb"

echo "== install into a clean Debian 12 root"
root=$work/root
mirror=${TAVRISK_DEBIAN_MIRROR:-http://deb.debian.org/debian}
$sudo debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" ||
  { tail -20 "$work/debootstrap.log"; exit 1; }
$sudo cp "$deb" "$root/tmp/"
$sudo cp tests/packaging/clean_root_checks.sh "$root/tmp/"
$sudo chroot "$root" /bin/bash /tmp/clean_root_checks.sh "/tmp/$(basename "$deb")" "${version%-*}"
echo "The package $(basename "$deb") installs and runs on a clean Debian 12."
