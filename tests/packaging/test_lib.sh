# Sourced by the script checks (packaging, layers): a scratch folder removed
# on exit, checks that report every failure before the script ends, and
# required tools.
set -euo pipefail

failures=0
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavrisk-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect_eq ACTUAL EXPECTED WHAT
expect_eq() {
  [ "$1" = "$2" ] || fail "$3: expected [$2], got [$1]"
}

# need COMMAND PACKAGE: the checker is installed by ./test.sh.
need() {
  command -v "$1" >/dev/null 2>&1 ||
    { echo "FAIL: $1 is missing (Debian package $2; ./test.sh installs it)" >&2; exit 1; }
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
