#!/bin/bash
# Run inside a clean Debian 12 root by scripts/check-deb.sh: installs the
# package with apt-get (its dependencies from the archive), then runs both
# programs as a user would.
#
# clean_root_checks.sh PACKAGE.deb VERSION
set -euo pipefail
deb=$1 version=$2
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8

apt-get update -q >/dev/null
apt-get install -y -q "$deb" >/tmp/install.log 2>&1 || { tail -30 /tmp/install.log; exit 1; }

check() {
  if [ "$1" != "$2" ]; then
    echo "FAIL: $3: expected [$2], got [$1]" >&2
    exit 1
  fi
  echo "ok: $3"
}

check "$(tavrisk-cli --version)" "tavrisk-cli $version" "tavrisk-cli --version"
check "$(tavrisk --version)" "tavrisk $version" "tavrisk --version"

# A round trip on a tiny BMP (the legacy kind, then the strong one).
cd "$(mktemp -d)"
printf 'BM' >picture.bmp
head -c 64 /dev/zero >>picture.bmp
printf 'sesame42\n' | tavrisk-cli hide picture.bmp --text "hidden words" --legacy --password-stdin
check "$(printf 'sesame42\n' | tavrisk-cli retrieve picture.bmp --password-stdin)" "hidden words" "legacy round trip"
printf 'correct horse\n' | tavrisk-cli hide picture.bmp --text "strong words" --password-stdin -q
check "$(printf 'correct horse\n' | tavrisk-cli retrieve picture.bmp --password-stdin)" "strong words" \
  "strong round trip"

# The GUI on a real X server: still running after a few seconds means it
# loaded its platform plugin and libraries and showed its window.
apt-get install -y -q --no-install-recommends xvfb xauth >/tmp/xvfb.log 2>&1 || { tail -30 /tmp/xvfb.log; exit 1; }
status=0
xvfb-run -a timeout 5 tavrisk >/tmp/gui.log 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat /tmp/gui.log; echo "FAIL: tavrisk ended with status $status" >&2; exit 1; }
echo "ok: tavrisk runs on an X server"
test -s /usr/share/man/man1/tavrisk-cli.1.gz && test -s /usr/share/doc/tavrisk/copyright
echo "ok: manual pages and copyright installed"
