#!/usr/bin/env bash
# Installs the Debian packages Skerrin builds, runs and tests with. A second run is quick:
# packages already present are skipped and the package lists are not fetched again.
set -euo pipefail

packages=(
  cmake g++ make pkg-config patch
  qt6-base-dev libicu-dev qt6-translations-l10n libgl-dev libxkbcommon-dev libxkbcommon-x11-dev xkb-data
  libgtest-dev libgmock-dev libbenchmark-dev libxxhash-dev
  xvfb xauth xdotool x11-xkb-utils x11-utils xclip python3 python3-xlib fonts-dejavu-core fonts-liberation2 dbus-daemon
  at-spi2-core python3-dbus openbox
  dpkg-dev fakeroot file lintian desktop-file-utils appstream gzip
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${missing[@]}"
