#!/usr/bin/env bash
# Installs the Debian packages that one make command needs, and only those that
# are missing, so that each command works on a fresh machine and costs nothing
# on a prepared one. As root it installs them with apt-get; otherwise it prints
# the command that would, and fails.
#
#   deps.sh build|run|test|frames|bench
set -eu

# Configuring and compiling the program.
build=(
  g++ cmake make ninja-build pkg-config
  qt6-base-dev                        # Widgets and Qt Test
  libxcb1-dev                         # X event types: the window notices its own destruction
  libxkbcommon-dev                    # Qt's CMake files look for it; without it configure
                                      # reports "Could NOT find XKB"
)
# Opening the window. No x11-utils: `make run` checks the display with xdpyinfo
# only when it is there, and the program reports an unusable display itself.
run=(
  "${build[@]}"
  qt6-qpa-plugins                     # the xcb platform plugin
  qt6-wayland                         # the Wayland platform plugin
  fonts-dejavu-core                   # a font for the title bar and error box
)
# A virtual X server with a window manager, for the real-window tests and the bench.
x11_session=(xvfb metacity x11-utils wmctrl xdotool)

case "${1:-}" in
  build) packages=("${build[@]}") ;;
  run) packages=("${run[@]}") ;;
  test)
    packages=(
      "${run[@]}" "${x11_session[@]}"
      povray                          # re-renders the frames to compare with the committed ones
      clang-format                    # keeps the sources in one style
      weston                          # a headless Wayland compositor for the Wayland tests
      dbus-daemon                     # a private session bus for the tests that need one
    )
    ;;
  frames) packages=("${build[@]}" povray) ;;
  bench) packages=("${run[@]}" "${x11_session[@]}") ;;
  *)
    echo "usage: $0 build|run|test|frames|bench" >&2
    exit 2
    ;;
esac

# One query for all: dpkg-query fails for names it has never seen, and lists the rest.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p install ok installed" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
