# Sourced by run.sh and test.sh: installs the Debian packages the build needs,
# only those missing, and runs apt-get update only when something is missing.

TAVRISK_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libcli11-dev
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev
  libgif-dev libsodium-dev
  xdg-utils
)

# Only for the libFuzzer targets (.ci/run and fuzz/run-fuzz.sh).
TAVRISK_FUZZ_PACKAGES=(
  clang-14 libclang-rt-14-dev
)

tavrisk_ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}
