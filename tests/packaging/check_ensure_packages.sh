#!/usr/bin/env bash
# scripts/ensure-packages.sh, with apt-get and sudo replaced by recorders:
# nothing installed (and no apt-get update) when every package of the build
# and the tests is there; a missing one installed, and an error when the name
# is still unknown to dpkg afterwards (a virtual or alias name); without
# apt-get, the packages and the manual build named, and a failure.
#
# check_ensure_packages.sh SOURCE_DIR
source "$(dirname "$0")/test_lib.sh"
script=$1/scripts/ensure-packages.sh

stubs=$scratch/stubs
mkdir -p "$stubs"
for tool in apt-get sudo; do
  cat >"$stubs/$tool" <<STUB
#!/bin/sh
echo "$tool \$*" >>"$scratch/calls"
[ "$tool" = sudo ] && exec "\$@"
exit 0
STUB
  chmod +x "$stubs/$tool"
done

# run_ensure PATH PACKAGES...: the function's status, output and recorded calls.
run_ensure() {
  local path=$1
  shift
  rm -f "$scratch/calls"
  status=0
  output=$(PATH=$path bash -c 'set -euo pipefail; source "$0"; tavrisk_ensure_packages "$@"' \
    "$script" "$@" 2>&1) || status=$?
  calls=$(cat "$scratch/calls" 2>/dev/null || true)
}

# Everything ./test.sh needs is installed here (it ran first): no apt-get at all.
mapfile -t needed < <(bash -c 'source "$0"; printf "%s\n" "${TAVRISK_PACKAGES[@]}" "${TAVRISK_TEST_PACKAGES[@]}"' \
  "$script")
[ ${#needed[@]} -gt 0 ] || fail "no package lists in $script"
run_ensure "$stubs:$PATH" "${needed[@]}"
expect_eq "$status" 0 "status with nothing missing"
expect_eq "$calls" "" "apt-get calls with nothing missing (a name dpkg-query never finds?)"

# A missing package: one update, one install of that package alone; the name
# still unknown afterwards (the recorder installs nothing) is an error.
run_ensure "$stubs:$PATH" "${needed[0]}" tavrisk-no-such-package
expect_eq "$(grep -c '^apt-get update' <<<"$calls" || true)" 1 "apt-get update runs once"
grep -q '^apt-get install -y --no-install-recommends tavrisk-no-such-package$' <<<"$calls" ||
  fail "missing package not installed alone: $calls"
[ "$status" -ne 0 ] || fail "a name dpkg-query does not find after installing passed"
[[ $output == *"Still not installed"*"tavrisk-no-such-package"* ]] || fail "no message for the unknown name: $output"

# No apt-get (nor dpkg): the packages and the manual build are named, and it fails.
bare=$scratch/bare
mkdir -p "$bare"
for tool in bash id cat; do ln -s "$(command -v "$tool")" "$bare/$tool"; done
run_ensure "$bare" cmake qt6-base-dev
[ "$status" -ne 0 ] || fail "no apt-get: it succeeded"
[[ $output == *"cmake qt6-base-dev"* ]] || fail "no apt-get: packages not named: $output"
[[ $output == *"cmake --preset default && cmake --build --preset default"* ]] ||
  fail "no apt-get: no manual build: $output"
expect_eq "$calls" "" "no apt-get: calls"

finish
