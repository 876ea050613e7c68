# Sourced by run.sh, test.sh and the CI scripts: installs the Debian packages
# the build needs, only those missing, and runs apt-get update only when
# something is missing. Every name is a real package (not a virtual or an
# alias such as libqt6svg6-dev), since dpkg-query knows only real ones; an
# install that leaves a name unknown to dpkg-query is reported as an error.
# Without apt-get, it names the packages and the manual build, and fails;
# TAVRISK_SKIP_PACKAGE_CHECK=1 skips the check on such systems.

# Building the programs (run.sh) and their tests.
TAVRISK_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libcli11-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  libgif-dev libsodium-dev
  xdg-utils
)

# The install and package tests (test.sh): the checkers of manual pages,
# desktop entries, AppStream files and bash completions, dpkg-shlibdeps, and
# jq, the JSON reader the CLI tests check `info --json` with.
TAVRISK_TEST_PACKAGES=(
  man-db groff-base desktop-file-utils appstream bash-completion dpkg-dev jq
)

# Only for the libFuzzer targets (.ci/run and fuzz/run-fuzz.sh).
TAVRISK_FUZZ_PACKAGES=(
  clang-14 libclang-rt-14-dev
)

# Only for checking the Debian package in a clean root (scripts/check-deb.sh).
TAVRISK_DEB_CHECK_PACKAGES=(
  lintian debootstrap
)

# Prints each given package that dpkg does not list as installed.
tavrisk_missing_packages() {
  local pkg status
  for pkg in "$@"; do
    status=$(dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null || true)
    [[ $status == *"install ok installed"* ]] || echo "$pkg"
  done
}

tavrisk_ensure_packages() {
  [ "${TAVRISK_SKIP_PACKAGE_CHECK:-}" = 1 ] && return 0
  local missing
  mapfile -t missing < <(tavrisk_missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0

  if ! command -v apt-get >/dev/null 2>&1; then
    cat >&2 <<MESSAGE
These packages are needed (Debian 12 names), and apt-get is not here to
install them:
  ${missing[*]}
Install their equivalents with your system's package manager, then build and
test by hand with the presets:
  cmake --preset default && cmake --build --preset default && ctest --preset default
or run this script again with TAVRISK_SKIP_PACKAGE_CHECK=1.
MESSAGE
    return 1
  fi

  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"

  local unknown
  mapfile -t unknown < <(tavrisk_missing_packages "${missing[@]}")
  if [ ${#unknown[@]} -ne 0 ]; then
    echo "Still not installed after apt-get install: ${unknown[*]} (a virtual or alias name? use the real package's)" >&2
    return 1
  fi
}
