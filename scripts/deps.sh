#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and
# only those that are missing, so that `make run` and `make test` work on a
# fresh machine and cost nothing on a prepared one.
set -eu

packages=(
  g++ cmake make ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins        # Widgets, Qt Test and the xcb platform plugin
  libxcb1-dev                         # X event types: the window notices its own destruction
  fonts-dejavu-core                   # a font for the title bar and error box
  xvfb metacity xdotool wmctrl x11-utils   # the real-window tests; xdpyinfo for `make run`
  povray                              # re-renders the frames to compare with the committed ones
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
