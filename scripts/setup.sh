# Shared set-up of scripts/run, scripts/test and scripts/bench: install what is missing, then build.
# Sourced, not run.

NYRO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
NYRO_BUILD=${NYRO_BUILD:-$NYRO_ROOT/build}

# Debian 12 packages for building, running and testing.
NYRO_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev libgl-dev libxkbcommon-dev
  qt6-qpa-plugins libqt6svg6 qt6-image-formats-plugins
  libical-dev libcanberra-dev
  fonts-material-design-icons-iconfont fonts-noto-core fonts-noto-cjk
  dbus dbus-x11 xvfb xauth xdotool xclip x11-utils
  mpv mpv-mpris playerctl ffmpeg khal imagemagick
)

nyro_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

nyro_install_missing() {
  local missing=()
  local pkg
  for pkg in "${NYRO_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  nyro_sudo apt-get update -qq
  nyro_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

nyro_build() {
  cmake -S "$NYRO_ROOT" -B "$NYRO_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$NYRO_BUILD" --parallel "$(nproc)"
}
