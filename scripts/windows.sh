#!/usr/bin/env bash
# The Windows program, made and tried on Debian 12: installs the packages it needs, builds the
# Windows toolkit once (scripts/windows-toolkit.sh, cached), cross-compiles the program, its tests
# and the fuzz replays with MinGW-w64 (warnings are errors), makes the distribution folder, its
# zip and the installer, and runs the tests under Wine on a private Xvfb.
#
#   SKERRIN_WINDOWS_BUILD  the build folder (default build-windows/ in the repository)
#   SKERRIN_WINDOWS_CACHE  where the toolkit is kept between runs (see windows-toolkit.sh)
#   SKERRIN_WINDOWS_JOBS   parallel jobs (default: the cores this process may use)
#   SKERRIN_DISPLAYS       the Xvfb display numbers the run may take (FIRST-LAST)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKERRIN_WINDOWS_BUILD:-$root/build-windows}"
export SKERRIN_WINDOWS_JOBS="${SKERRIN_WINDOWS_JOBS:-$(nproc)}"
jobs=$SKERRIN_WINDOWS_JOBS
started=$EPOCHREALTIME
stamp() { awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }'; }
log() { printf '[windows %4ss] %s\n' "$(stamp)" "$*"; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# 1. Packages. MinGW-w64 with the posix thread model (std::thread); Wine 64-bit only (wine64
# carries the loader the "wine" wrapper falls back to without wine32); NSIS for the installer;
# the host's Qt for moc, rcc and uic (QT_HOST_PATH) and for Qt's Russian translations.
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 nsis zip unzip cmake ninja-build dpkg-dev python3 qt6-base-dev qt6-base-dev-tools
  qt6-translations-l10n xvfb x11-utils x11-xkb-utils xdotool xclip python3-xlib fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  as_root apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends \
    "${missing[@]}" >/dev/null
fi
# apt-get source needs the source lists, which a fresh Debian 12 may not have.
if [ -z "$(apt-cache showsrc qt6-base 2>/dev/null | head -1)" ]; then
  log "adding Debian 12's source lists"
  as_root tee /etc/apt/sources.list.d/skerrin-bookworm-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  as_root apt-get update -q >/dev/null
fi

# 2. The toolkit.
log "toolkit"
prefix="$(bash "$root/scripts/windows-toolkit.sh" | tail -1)"
log "toolkit at $prefix"

# 3. The program, its tests and the fuzz replays.
log "configure and build ($jobs jobs)"
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DSKERRIN_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DSKERRIN_WERROR=ON \
  -DSKERRIN_BENCH=OFF -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >"$build/configure.log" 2>&1 || { tail -40 "$build/configure.log"; exit 1; }
# -O2 as on Linux: at -O3 GCC 12 sees overflows that cannot happen (-Wstringop-overflow).
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 ||
  { grep -A15 "^FAILED" "$build/build.log" | head -80; exit 1; }

# 4. The distribution folder, its zip and the installer.
log "distribution"
dist="$build/dist"
rm -rf "$dist"
cmake --install "$build" --prefix "$dist/Skerrin" --strip >"$build/install.log"
version="$(sed -n 's/^project(Skerrin VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
zip_file="$dist/skerrin-$version-windows-x64.zip"
(cd "$dist" && zip -qr9 "$zip_file" Skerrin)
installer="$dist/skerrin-$version-windows-x64-setup.exe"
# The uninstaller removes what the installer put there, file by file, then the emptied folders.
(cd "$dist/Skerrin" && find . -type f | sed 's|^\./||' | sort | tr / '\\' |
  sed 's|.*|  Delete "$INSTDIR\\&"|' &&
  find . -mindepth 1 -type d | sed 's|^\./||' | sort -r | tr / '\\' |
  sed 's|.*|  RMDir "$INSTDIR\\&"|') >"$dist/uninstall-files.nsh"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSOURCE="$dist/Skerrin" \
  -DLICENSE="$root/LICENSE" -DOUTFILE="$installer" -DFILES="$dist/uninstall-files.nsh" \
  "$root/resources/skerrin.nsi" >"$build/nsis.log" || { cat "$build/nsis.log"; exit 1; }
size() { du -sb "$1" | awk '{ printf "%.1f MB", $1 / 1e6 }'; }
log "folder $(size "$dist/Skerrin"), zip $(size "$zip_file"), installer $(size "$installer")"

# 5. The tests under Wine.
log "tests under Wine"
# Its tally ("N passed, N failed") is the last line printed.
SKERRIN_WINDOWS_PREFIX="$prefix" bash "$root/tests/windows/run.sh" "$build" "$dist/Skerrin" "$installer"
