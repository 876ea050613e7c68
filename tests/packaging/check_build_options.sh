#!/usr/bin/env bash
# The product configures without GoogleTest when BUILD_TESTING is OFF (here
# GTest is made unfindable), with the programs and none of the tests; and the
# benchmark is not among the default targets.
#
# check_build_options.sh SOURCE_DIR
source "$(dirname "$0")/test_lib.sh"
source_dir=$1
cmake=${CMAKE_COMMAND:-cmake}

"$cmake" -S "$source_dir" -B "$scratch/build" -G Ninja -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log" >&2; fail "configuring with BUILD_TESTING=OFF and no GoogleTest"; finish; }
targets=$("$cmake" --build "$scratch/build" --target help | sed -nE 's/^([A-Za-z0-9_.-]+): .*/\1/p')
for wanted in tavrisk tavrisk-cli; do
  grep -qx "$wanted" <<<"$targets" || fail "no target $wanted"
done
unwanted=$(grep -E 'test|gtest|bench' <<<"$targets" | grep -vx 'test' || true)
[ -z "$unwanted" ] || fail "test or benchmark targets without BUILD_TESTING: $unwanted"

finish
