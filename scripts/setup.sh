# Shared set-up of scripts/run, scripts/test and scripts/bench: install what is missing, then build.
# Sourced, not run.

NYRO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
NYRO_BUILD=${NYRO_BUILD:-$NYRO_ROOT/build}

# Debian 12 packages that build and run Nyro: all that scripts/run installs on a person's desktop.
NYRO_RUN_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev libgl-dev libxkbcommon-dev
  qt6-qpa-plugins libqt6svg6 qt6-image-formats-plugins
  libical-dev libcanberra-dev libxcb1-dev libsodium-dev libglib2.0-dev libdeflate-dev
  libxcb-randr0-dev libxcb-shape0-dev libxcb-xfixes0-dev
  fonts-material-design-icons-iconfont fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji adwaita-icon-theme
  dbus libglib2.0-bin gsettings-desktop-schemas qt6-translations-l10n
  # the camera: v4l2 capture for Qt Multimedia's GStreamer backend
  gstreamer1.0-plugins-good
  # the panel as a native layer surface on wlroots compositors and KWin: Qt's Wayland platform, its
  # private Gui headers and protocol scanner (QtWaylandClient's few private headers are in third_party/)
  libwayland-dev qt6-wayland qt6-wayland-dev qt6-wayland-dev-tools qt6-base-private-dev wayland-protocols
  # KWin's blur protocol (blur.xml) for the panel's glass, and its fake-input protocol for the tests
  plasma-wayland-protocols
)

# What the tests and benchmarks add (scripts/test, scripts/bench, scripts/sanitize, CI): a private X
# server, real players, calendars and desktops.
NYRO_PACKAGES=(
  openssl
  # Evolution Data Server for the tests, and its client library for the test tool that writes into it as
  # another program would (Nyro itself speaks to EDS over D-Bus)
  libecal2.0-dev evolution-data-server
  dbus-x11 xvfb xauth xdotool xclip x11-utils
  mpv mpv-mpris playerctl ffmpeg khal imagemagick
  dunst
  dpkg-dev appstream desktop-file-utils
  # real Wayland desktops for the tests: sway and mutter with XWayland, their pointer, keys and pictures
  sway mutter xwayland wtype grim x11-xserver-utils
  # KDE's KWin, headless, for the tests' pointer and keys through its fake input (about 30 MB to fetch)
  kwin-wayland
  # copies made by a native Wayland program, for the clipboard tests of the native panel
  wl-clipboard
  # a layer-shell top bar for the native panel's placement tests, and a look at a compositor's globals
  waybar wayland-utils
)

nyro_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs what is missing of the packages that build and run Nyro and, unless called as
# `nyro_install_missing run`, of those the tests and benchmarks add.
nyro_install_missing() {
  local wanted=("${NYRO_RUN_PACKAGES[@]}")
  [ "${1:-}" = run ] || wanted+=("${NYRO_PACKAGES[@]}")
  local missing=()
  local pkg
  for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  nyro_sudo apt-get update -qq
  nyro_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures the one build folder that scripts/run, scripts/test and scripts/bench share, all with the
# same flags so that none rebuilds what another built; ccache is used when it is installed. Extra
# arguments are passed to cmake (scripts/sanitize configures its own folder with them).
nyro_configure() {
  local launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S "$NYRO_ROOT" -B "$NYRO_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNYRO_WERROR=ON \
    "${launcher[@]}" "$@" >/dev/null
}

# Builds the given targets, or everything.
nyro_build() {
  cmake --build "$NYRO_BUILD" --parallel "$(nproc)" ${1:+--target "$@"}
}

# A sandboxed home, a private X server (1512 x 982) and, through dbus-run-session in the caller, a private
# session bus: nothing touches the user's own settings, display or players. Stopped when the script exits.
nyro_private_session() {
  NYRO_SANDBOX=$(mktemp -d /tmp/nyro-session.XXXXXX)
  export HOME=$NYRO_SANDBOX/home XDG_CONFIG_HOME=$NYRO_SANDBOX/config XDG_DATA_HOME=$NYRO_SANDBOX/data \
         XDG_CACHE_HOME=$NYRO_SANDBOX/cache XDG_RUNTIME_DIR=$NYRO_SANDBOX/runtime
  mkdir -p "$HOME/Downloads" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"

  local display=99
  while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
  # -noreset: by default the server resets whenever its last client leaves (the readiness probe below, or
  # one test ending before the next starts) and refuses connections meanwhile.
  Xvfb ":$display" -screen 0 1512x982x24 -nolisten tcp -noreset >"$NYRO_SANDBOX/xvfb.log" 2>&1 &
  NYRO_XVFB_PID=$!
  trap 'kill "$NYRO_XVFB_PID" 2>/dev/null || true; rm -rf "$NYRO_SANDBOX"' EXIT
  export DISPLAY=":$display"
  unset WAYLAND_DISPLAY
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "Xvfb did not start; see $NYRO_SANDBOX/xvfb.log" >&2
  return 1
}
