#!/usr/bin/env bash
# Builds the Windows toolkit (Qt, ICU, xxHash and GoogleTest for x86_64-w64-mingw32) from
# Debian's own source packages into a cache folder, once: the folder's name is a hash of this
# script, the toolchain file and the source versions, so a later run with the same inputs only
# prints the path. Called by scripts/windows.sh, which installs the packages it needs first.
#
#   SKERRIN_WINDOWS_CACHE  where the toolkits live (default ~/.cache/skerrin-windows)
#   SKERRIN_WINDOWS_JOBS   parallel jobs of the build (default: the cores this process may use)
#
# Prints the toolkit's prefix as its last line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
cache="${SKERRIN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/skerrin-windows}"
jobs="${SKERRIN_WINDOWS_JOBS:-$(nproc)}"
packages=(qt6-base icu xxhash googletest)

versions=""
for p in "${packages[@]}"; do
  v="$(apt-cache showsrc "$p" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)"
  if [ -z "$v" ]; then
    echo "windows-toolkit: no source package $p (deb-src missing?)" >&2
    exit 1
  fi
  versions+="$p=$v "
done
key="$(cat "$0" "$toolchain" <(echo "$versions") | sha256sum | cut -c1-16)"
prefix="$cache/$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

log() { printf '[toolkit %(%H:%M:%S)T] %s\n' -1 "$*" >&2; }
log "building into $prefix ($versions)"
work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix"
(cd "$work/src" && apt-get source -qq "${packages[@]}" >/dev/null 2>&1) ||
  (cd "$work/src" && apt-get source -q "${packages[@]}")
src() { find "$work/src" -maxdepth 1 -type d -name "$1-*" | head -1; }

cc=x86_64-w64-mingw32-gcc-posix
cxx=x86_64-w64-mingw32-g++-posix
host=x86_64-w64-mingw32

# xxHash: one C file, linked statically into the program.
log "xxHash"
xxh="$(src xxhash)"
mkdir -p "$prefix/include" "$prefix/lib" "$prefix/bin"
$cc -O2 -c "$xxh/xxhash.c" -o "$work/xxhash.o"
x86_64-w64-mingw32-gcc-ar-posix rcs "$prefix/lib/libxxhash.a" "$work/xxhash.o"
cp "$xxh/xxhash.h" "$prefix/include/"

# GoogleTest with GoogleMock, static.
log "GoogleTest"
cmake -S "$(src googletest)" -B "$work/gtest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON \
  -DINSTALL_GTEST=ON >"$work/gtest.log"
cmake --build "$work/gtest" -j "$jobs" >>"$work/gtest.log"
cmake --install "$work/gtest" >>"$work/gtest.log"

# ICU: its cross build needs a native build of the same source for its tools. The Windows side is
# built with the "archive" data packaging, whose icudt DLL is ICU's stub: what the program calls
# (case mapping in the root locale, the case and letter properties) reads the property tables
# compiled into icuuc, and no ICU data file is shipped. The tests under Wine run on exactly that.
log "ICU (native)"
icu="$(src icu)/source"
mkdir -p "$work/icu-host" "$work/icu-win"
(cd "$work/icu-host" && "$icu/configure" --disable-tests --disable-samples --disable-extras \
  >"$work/icu-host.log" && make -j "$jobs" >>"$work/icu-host.log" 2>&1) ||
  { tail -30 "$work/icu-host.log" >&2; exit 1; }
log "ICU (Windows)"
# Only the libraries are made: the stub data library, the common one and i18n (whose headers the
# program's build looks for); the data folder's own make is not safe in parallel and has nothing
# the program needs.
(cd "$work/icu-win" && "$icu/configure" --host=$host --with-cross-build="$work/icu-host" \
  --prefix="$prefix" --disable-tests --disable-samples --disable-extras --disable-tools \
  --disable-icuio --disable-layoutex --with-data-packaging=archive \
  CC=$cc CXX=$cxx CFLAGS=-O2 CXXFLAGS=-O2 >"$work/icu-win.log" && mkdir -p lib bin &&
  for d in stubdata common i18n; do
    { make -C $d -j "$jobs" && make -C $d install; } >>"$work/icu-win.log" 2>&1 || exit 1
  done) || { tail -30 "$work/icu-win.log" >&2; exit 1; }
rm -rf "$prefix/share/icu"

# Qt: the four modules the program and its tests use, the windows platform plugin with the vista
# style, and the offscreen plugin (with Qt's bundled FreeType, so the widget tests need no
# display). Tablet input is off because Debian's source drops Qt's bundled wintab header; direct2d
# stays on because without it qwindows.dll fails to link (QWindowsDirectWriteFontDatabase).
log "Qt"
qt="$(src qt6-base)"
cmake -S "$qt" -B "$work/qt" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
  -DINPUT_opengl=no -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DFEATURE_sql_sqlite=OFF -DFEATURE_tabletevent=OFF -DFEATURE_icu=OFF \
  -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
  -DFEATURE_system_jpeg=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_vulkan=OFF \
  >"$work/qt.log" 2>&1 || { tail -40 "$work/qt.log" >&2; exit 1; }
cmake --build "$work/qt" -j "$jobs" >>"$work/qt.log" 2>&1 || { tail -40 "$work/qt.log" >&2; exit 1; }
cmake --install "$work/qt" >>"$work/qt.log" 2>&1
# Qt's Russian texts (the same file on every system, from the host's qt6-translations-l10n),
# where QLibraryInfo looks for them: the tests in the build tree load them from here.
mkdir -p "$prefix/translations"
cp /usr/share/qt6/translations/qtbase_ru.qm "$prefix/translations/"

rm -rf "$work"
touch "$prefix/.complete"
log "done: $(du -sh "$prefix" | cut -f1)"
echo "$prefix"
