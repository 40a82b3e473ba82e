#!/usr/bin/env bash
# Prepares what the Windows cross build needs beside the Debian packages (scripts/ensure-deps.sh windows):
# a static Qt for MinGW-w64 and the static picture libraries, all in one cache outside the clone:
#   ${DRIVANE_WINDOWS_CACHE:-$HOME/.cache/drivane-windows}/
#     qt6.4.2-mingw64/prefix     Qt (from ../shared/toolchains's tarball when present, else built from source)
#     jpeg-gif/                  libjpeg-turbo and giflib (lib/, include/), from Debian's source packages
#     image-libs/                libpng, libwebp, libde265, dav1d and libheif (lib/, include/, lib/pkgconfig/),
#                                from Debian's source packages; versions/ says which, zlib is MinGW's own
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

# Debian's source packages are fetched through a private deb-src list in $1, so the system's apt
# configuration stays untouched.
prepare_source_lists() {
  local work=$1 f
  mkdir -p "$work/lists/partial" "$work/sourceparts" "$work/src"
  : >"$work/src.list"
  : >"$work/sourceparts/src.sources"
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] && { sed -e 's/^Types:.*/Types: deb-src/' "$f"; echo; } >>"$work/sourceparts/src.sources"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$f" ]] && { grep -E '^deb ' "$f" | sed 's/^deb /deb-src /' >>"$work/src.list" || true; }
  done
  apt_options=(-o Dir::Etc::SourceList="$work/src.list" -o Dir::Etc::SourceParts="$work/sourceparts"
               -o Dir::State::Lists="$work/lists")
  apt-get "${apt_options[@]}" update >/dev/null
}

# Fetches and unpacks source package $2 into $1/src. The newest version first; when its files cannot be had
# (a security update whose pool a mirror does not carry), the next older one. The version taken is added to
# $1/versions.
fetch_debian_source() {
  local work=$1 package=$2 version
  local versions
  versions=$(apt-cache "${apt_options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -u -r -V)
  for version in $versions; do
    if (cd "$work/src" && apt-get "${apt_options[@]}" source --download-only "$package=$version" >/dev/null 2>&1); then
      (cd "$work/src" && dpkg-source --no-check -x "${package}_${version#*:}.dsc" >/dev/null)
      log "fetched the source of $package $version"
      echo "$package $version" >>"$work/versions"
      return 0
    fi
    log "the source of $package $version cannot be fetched; trying an older one"
  done
  log "no version of $package's source can be fetched"
  return 1
}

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
  prepare_source_lists "$work"
  fetch_debian_source "$work" libjpeg-turbo
  fetch_debian_source "$work" giflib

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

# --- libpng, libwebp, libheif (with libde265 and dav1d) -------------------------------------------------------
# The decoders of PNG, WebP, HEIC and AVIF, static, from Debian's source packages as above. zlib is Debian's
# own MinGW build (libz-mingw-w64-dev). Each library is built only when its archive is missing.
images=$cache/image-libs
images_build=1
# What the libraries are built with: a cache made by an older version of this script is built again.
if [[ "$(cat "$images/built-with" 2>/dev/null)" != "$images_build" ]]; then
  rm -rf "$images"
  mkdir -p "$images/lib/pkgconfig" "$images/include" "$images/versions"
  echo "$images_build" >"$images/built-with"
fi
# libheif finds libde265 and dav1d through the cache's pkg-config files: the toolchain file points there.
image_work=$cache/image-libs-work
image_sources_ready=false
image_source() {  # unpacks source package $1 once; sets image_src to its folder
  local package=$1
  if [[ $image_sources_ready == false ]]; then
    rm -rf "$image_work"
    prepare_source_lists "$image_work"
    image_sources_ready=true
  fi
  if ! compgen -G "$image_work/src/${package}_*.dsc" >/dev/null; then
    fetch_debian_source "$image_work" "$package"
    grep "^$package " "$image_work/versions" >"$images/versions/$package"
  fi
  image_src=$(find "$image_work/src" -maxdepth 1 -type d -name "$package-*" | head -n 1)
}
# Runs a build step and says how long it took, in time and in processor time (on a shared machine the first
# depends on the others' load, which it gives too: the load average before and after).
children_cpu_ticks() { awk '{ print $16 + $17 }' "/proc/$$/stat"; }
timed() {
  local what=$1 start=$SECONDS load_before cpu_before
  shift
  load_before=$(cut -d ' ' -f 1 /proc/loadavg)
  cpu_before=$(children_cpu_ticks)
  "$@"
  log "$what built in $((SECONDS - start)) s, $((($(children_cpu_ticks) - cpu_before) / $(getconf CLK_TCK))) s of" \
    "processor time, $jobs jobs (load average $load_before before, $(cut -d ' ' -f 1 /proc/loadavg) after)"
}
cmake_static() {  # source folder, build folder, options...
  local source=$1 build=$2
  shift 2
  cmake -G Ninja -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$images" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$build" -j"$jobs" >/dev/null
  cmake --install "$build" >/dev/null
}

build_png() {
  image_source libpng1.6
  # Qt's static libraries carry their own copy of libpng under the same png_* names: ours takes a prefix on
  # every symbol (its headers map the usual names onto it), so the two never meet at link time.
  # zlib: the static archive of MinGW's package (the toolchain file names it).
  cmake_static "$image_src" "$image_work/png-build" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_PREFIX=drivane_
}
[[ -f "$images/lib/libpng16.a" ]] || timed libpng build_png

build_webp() {
  image_source libwebp
  cmake_static "$image_src" "$image_work/webp-build" -DWEBP_ENABLE_SIMD=ON -DWEBP_BUILD_ANIM_UTILS=OFF \
    -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF \
    -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
}
# libwebpmux only for the tests' encoders, which make animations.
[[ -f "$images/lib/libwebp.a" && -f "$images/lib/libwebpdemux.a" && -f "$images/lib/libwebpmux.a" ]] ||
  timed libwebp build_webp

build_de265() {
  image_source libde265
  cmake_static "$image_src" "$image_work/de265-build" -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF
}
[[ -f "$images/lib/libde265.a" ]] || timed libde265 build_de265

build_dav1d() {
  image_source dav1d
  cat >"$image_work/mingw-cross.ini" <<CROSS
[binaries]
c = '/usr/bin/x86_64-w64-mingw32-gcc-posix'
ar = '/usr/bin/x86_64-w64-mingw32-gcc-ar-posix'
strip = '/usr/bin/x86_64-w64-mingw32-strip'
windres = '/usr/bin/x86_64-w64-mingw32-windres'
pkgconfig = '/usr/bin/pkg-config'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
  # 8- and 16-bit pictures (AVIF photos are often 10-bit), with the assembly nasm builds.
  meson setup "$image_work/dav1d-build" "$image_src" --cross-file "$image_work/mingw-cross.ini" \
    --buildtype=release --default-library=static --prefix="$images" --libdir=lib -Denable_asm=true \
    -Denable_tools=false -Denable_examples=false -Denable_tests=false -Denable_docs=false >/dev/null
  meson compile -C "$image_work/dav1d-build" -j "$jobs" >/dev/null
  meson install -C "$image_work/dav1d-build" >/dev/null
}
[[ -f "$images/lib/libdav1d.a" ]] || timed dav1d build_dav1d

build_heif() {
  image_source libheif
  # Only the two decoders, built in: no encoders, no plugins to load at run time, no example programs (its
  # gdk-pixbuf loader is built only when pkg-config finds gdk-pixbuf, which the cache has not).
  cmake_static "$image_src" "$image_work/heif-build" -DWITH_LIBDE265=ON -DWITH_LIBDE265_PLUGIN=OFF -DWITH_DAV1D=ON \
    -DWITH_DAV1D_PLUGIN=OFF -DWITH_X265=OFF -DWITH_AOM_ENCODER=OFF -DWITH_AOM_DECODER=OFF -DWITH_SvtEnc=OFF \
    -DWITH_RAV1E=OFF -DENABLE_PLUGIN_LOADING=OFF -DWITH_EXAMPLES=OFF
}
[[ -f "$images/lib/libheif.a" ]] || timed libheif build_heif

rm -rf "$image_work"

echo "$cache"
