#!/usr/bin/env bash
# Prepares what the Windows cross build needs beside the Debian packages (scripts/ensure-deps.sh windows):
# a static Qt for MinGW-w64 and static libjpeg-turbo and giflib, all in one cache outside the clone:
#   ${DRIVANE_WINDOWS_CACHE:-$HOME/.cache/drivane-windows}/
#     qt6.4.2-mingw64/prefix     Qt (from ../shared/toolchains's tarball when present, else built from source)
#     jpeg-gif/                  libjpeg-turbo and giflib (lib/, include/), from Debian's source packages
# Each step is skipped when its result is already in the cache. Prints the cache folder's path last.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
cache=${DRIVANE_WINDOWS_CACHE:-$HOME/.cache/drivane-windows}
toolchains=${DRIVANE_TOOLCHAINS:-$repo/../shared/toolchains}
toolchain_file=$repo/cmake/mingw-w64-x86_64-posix.cmake
jobs=${JOBS:-2}
mkdir -p "$cache"

log() { echo "windows-deps: $*" >&2; }

# --- Qt -----------------------------------------------------------------------------------------------------
qt_dir=$cache/qt6.4.2-mingw64
qt_tarball=$toolchains/qt6.4.2-mingw64-static.tar.zst
# A Qt built before Drivane used QtNetwork (the local socket between two starts) lacks it: built again.
qt_complete() { [[ -f "$1/prefix/lib/cmake/Qt6/Qt6Config.cmake" && -f "$1/prefix/lib/cmake/Qt6Network/Qt6NetworkConfig.cmake" ]]; }
if ! qt_complete "$qt_dir" && [[ -f "$qt_tarball" && -f "$qt_tarball.sha256" ]]; then
  log "unpacking Qt from $qt_tarball"
  (cd "$(dirname "$qt_tarball")" && sha256sum --quiet -c "$(basename "$qt_tarball").sha256")
  rm -rf "$qt_dir.partial"
  mkdir -p "$qt_dir.partial"
  zstd -dc "$qt_tarball" | tar -C "$qt_dir.partial" -xf -
  if qt_complete "$qt_dir.partial"; then
    rm -rf "$qt_dir"
    mv "$qt_dir.partial" "$qt_dir"
  else
    log "the tarball's Qt has no QtNetwork: building Qt instead"
    rm -rf "$qt_dir.partial"
  fi
fi
if qt_complete "$qt_dir"; then
  :
else
  rm -rf "$qt_dir/prefix" "$qt_dir/build"
  log "building Qt for MinGW from Debian's source package (about 15 minutes on 2 cores)"
  # The script installs its own tools (apt) unless told they are there; ensure-deps.sh windows put them there.
  SKIP_APT_INSTALL=1 W="$qt_dir" PREFIX="$qt_dir/prefix" JOBS="$jobs" "$here/build-qt-mingw.sh"
fi

# --- libjpeg-turbo and giflib ---------------------------------------------------------------------------------
# The same decoders as on Linux (identical pixels, the same corpora); Debian's own source packages, fetched
# through a private deb-src list so the system's apt configuration stays untouched.
libs=$cache/jpeg-gif
# What the libraries were built with: a cache made by an older version of this script is built again.
libs_build=simd
if [[ ! -f "$libs/lib/libjpeg.a" || ! -f "$libs/lib/libgif.a" ||
      "$(cat "$libs/built-with" 2>/dev/null)" != "$libs_build" ]]; then
  work=$cache/jpeg-gif-work
  rm -rf "$work" "$libs"
  mkdir -p "$work/lists/partial" "$work/sourceparts" "$work/src"
  : >"$work/src.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] && { sed -e 's/^Types:.*/Types: deb-src/' "$f"; echo; } >>"$work/sourceparts/src.sources"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$f" ]] && { grep -E '^deb ' "$f" | sed 's/^deb /deb-src /' >>"$work/src.list" || true; }
  done
  apt_options=(-o Dir::Etc::SourceList="$work/src.list" -o Dir::Etc::SourceParts="$work/sourceparts"
               -o Dir::State::Lists="$work/lists")
  log "fetching the sources of libjpeg-turbo and giflib"
  apt-get "${apt_options[@]}" update >/dev/null
  (cd "$work/src" && apt-get "${apt_options[@]}" source --download-only libjpeg-turbo giflib >/dev/null &&
     for dsc in *.dsc; do dpkg-source --no-check -x "$dsc" >/dev/null; done)

  log "building libjpeg-turbo"
  jpeg_src=$(find "$work/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
  # With its SIMD code (assembled by nasm), as Debian builds it for Linux: the same pixels, a faster decode.
  cmake -G Ninja -S "$jpeg_src" -B "$work/jpeg-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$libs" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF >/dev/null
  cmake --build "$work/jpeg-build" -j"$jobs" --target jpeg-static >/dev/null
  mkdir -p "$libs/lib" "$libs/include"
  cp "$work/jpeg-build/libjpeg.a" "$libs/lib/"
  cp "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" "$work/jpeg-build/jconfig.h" \
    "$libs/include/"

  log "building giflib"
  gif_src=$(find "$work/src" -maxdepth 1 -type d -name 'giflib-*' | head -n 1)
  objects=()
  for source in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    x86_64-w64-mingw32-gcc-posix -O2 -std=gnu99 -c "$gif_src/$source.c" -o "$work/$source.o"
    objects+=("$work/$source.o")
  done
  x86_64-w64-mingw32-gcc-ar-posix rcs "$libs/lib/libgif.a" "${objects[@]}"
  cp "$gif_src/gif_lib.h" "$libs/include/"
  echo "$libs_build" >"$libs/built-with"
  rm -rf "$work"
fi

echo "$cache"
