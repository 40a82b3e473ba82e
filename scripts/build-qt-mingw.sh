#!/bin/bash
# Cross-build a small static Qt 6.4.2 (Core, Gui, Network, Widgets, Test + qwindows/qoffscreen/qminimal,
# windowsvista style, gif/ico/jpeg) for x86_64-w64-mingw32 (gcc 12 posix) from Debian 12's
# qt6-base source package, on Debian 12. Needs root only for the apt-get install step.
#
#   W=<work folder> ./build-qt-mingw.sh       # everything: source, configure, build, install, tarball
#   SKIP_APT_INSTALL=1 ...                    # if the packages below are already installed
#   JOBS=2 (default)                          # ninja parallelism; everything runs under nice -n 5
#
# Measured on a 2-core machine (nice -n 5, -j2): source 4 s, configure 22 s, build ~14 min,
# install 1 s; prefix 104 MB, prefix.tar.zst (zstd -19) 15 MB.
set -euo pipefail
W=${W:-${XDG_CACHE_HOME:-$HOME/.cache}/drivane-qt-mingw}
JOBS=${JOBS:-2}
PREFIX=${PREFIX:-$W/prefix}
QTVER=6.4.2+dfsg
SRC=$W/src/qt6-base-$QTVER
BUILD=$W/build
mkdir -p "$W" "$W/lists/partial" "$W/src"
t() { local s=$(date +%s); "$@"; echo "[time] $(( $(date +%s) - s ))s: $*" >&2; }

# 0. Tools (all from Debian 12 main). qt6-base-dev-tools gives the host moc/rcc/uic that a cross
#    build of Qt 6 needs (QT_HOST_PATH); it must be the same Qt version (6.4.2) as the source.
if [ -z "${SKIP_APT_INSTALL:-}" ]; then
  apt-get install -y --no-install-recommends g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    wine64 wine cmake ninja-build qt6-base-dev qt6-base-dev-tools dpkg-dev zstd xvfb xdotool x11-apps imagemagick
fi

# 1. Source package through a private sources list (the system's apt configuration is not touched).
# The deb-src entries are derived from the system's own apt sources (deb822 or one-line format).
: > "$W/src.sources"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed -e 's/^Types:.*/Types: deb-src/' "$f" >> "$W/src.sources" && echo >> "$W/src.sources"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  # A list without "deb " lines (comments only) is no failure.
  [ -f "$f" ] && { grep -E '^deb ' "$f" | sed 's/^deb /deb-src /' >> "$W/src.list.tmp" || true; }
done
[ -s "$W/src.list.tmp" ] && mv "$W/src.list.tmp" "$W/src.list" || { rm -f "$W/src.list.tmp"; : > "$W/src.list"; }
mkdir -p "$W/sourceparts"; cp "$W/src.sources" "$W/sourceparts/src.sources"
APTOPT=(-o Dir::Etc::SourceList="$W/src.list" -o Dir::Etc::SourceParts="$W/sourceparts" -o Dir::State::Lists="$W/lists")
if [ ! -d "$SRC" ]; then
  t apt-get "${APTOPT[@]}" update
  (cd "$W/src" && t apt-get "${APTOPT[@]}" source qt6-base="6.4.2+dfsg-10")
fi

# 2. CMake toolchain for Debian's mingw-w64 posix-thread compilers: the file beside this script.
cp "$(dirname "$(readlink -f "$0")")/../cmake/mingw-w64-x86_64-posix.cmake" "$W/mingw-posix.cmake"

# 3. Configure. Notes on the less obvious switches:
#  - tabletevent OFF: Debian's +dfsg tarball drops src/3rdparty/wintab (wintab.h), which qwindows needs for it.
#  - directwrite3 OFF: with direct2d OFF, Qt 6.4.2 does not compile QWindowsDirectWriteFontDatabase into
#    QtGui but qwindows still references it -> link error in every program ("undefined reference to
#    QWindowsDirectWriteFontDatabase::QWindowsDirectWriteFontDatabase()"). GDI font database is the 6.4 default anyway.
#  - freetype stays ON (bundled): the offscreen platform plugin is only built with FreeType.
#  - testlib ON: QtTest costs ~20 s of build time here.
#  - network ON for QLocalServer/QLocalSocket (a named pipe: the running Drivane takes the commands of later
#    starts); no TLS or proxy support, which nothing of Drivane's uses.
CONF=(
  -DCMAKE_TOOLCHAIN_FILE="$W/mingw-posix.cmake"
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$PREFIX"
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DBUILD_SHARED_LIBS=OFF
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DFEATURE_pkg_config=OFF
  -DFEATURE_network=ON -DFEATURE_localserver=ON -DFEATURE_openssl=OFF -DFEATURE_libproxy=OFF
  -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=ON
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF
  -DFEATURE_direct2d=OFF -DFEATURE_direct2d1_1=OFF -DFEATURE_directwrite3=OFF
  -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF
  -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF
  -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
)
t nice -n 5 cmake -G Ninja -S "$SRC" -B "$BUILD" "${CONF[@]}" > "$W/configure.log"
tail -3 "$W/configure.log"

# 4. Build in phases (times per phase go to stderr) and install.
for target in Core Gui Network Widgets QWindowsIntegrationPlugin QWindowsVistaStylePlugin Test all; do
  t nice -n 5 ninja -C "$BUILD" -j"$JOBS" "$target" > "$W/build-$target.log"
done
t nice -n 5 cmake --install "$BUILD" > "$W/install.log"
du -sh "$PREFIX"

# 5. Tarball.
t bash -c "tar -C '$(dirname "$PREFIX")' -cf - '$(basename "$PREFIX")' | nice -n 5 zstd -19 -T1 -q -f -o '$W/qt6.4.2-mingw64-static.tar.zst'"
ls -l "$W/qt6.4.2-mingw64-static.tar.zst"

# Using it: configure a project with the installed Qt toolchain file (it chain-loads $W/mingw-posix.cmake):
#   cmake -G Ninja -S app -B app/build -DCMAKE_TOOLCHAIN_FILE=$PREFIX/lib/cmake/Qt6/qt.toolchain.cmake
# (or $PREFIX/bin/qt-cmake). If the prefix is moved, add -DQT_CHAINLOAD_TOOLCHAIN_FILE=<your mingw toolchain>.
