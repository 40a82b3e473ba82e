#!/usr/bin/env bash
# Installs the Debian packages Drivane needs, only those that are missing.
#   ensure-deps.sh          what building and running need (make run)
#   ensure-deps.sh test     that, plus what the tests need (make test): a real session (window manager, tray,
#                           xdotool), GoogleTest, clang with libFuzzer, the desktops' own settings schemas and
#                           the real desktops the backend tests start headless (XFCE's xfdesktop, LXQt's
#                           pcmanfm-qt, LXDE's pcmanfm, sway with swaybg and grim, KDE's plasmashell: about
#                           300 MB)
#   ensure-deps.sh bench    that, plus the tools the benchmarks compare against
#   ensure-deps.sh deb      that, plus what making the Debian package needs (make deb): dpkg-shlibdeps for its
#                           dependencies and the file type tool CPack finds programs with
#   ensure-deps.sh windows  what the Windows cross build and its tests under Wine need (make windows; make test
#                           installs it too): MinGW-w64, Wine, and the tools scripts/windows-deps.sh uses to
#                           unpack or build Qt and to build the picture libraries from Debian's sources
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins
  libjpeg-dev libgif-dev libpng-dev libwebp-dev libheif-dev libx11-dev libxrandr-dev libxres-dev libglib2.0-dev libcanberra-dev
  xvfb x11-utils fonts-dejavu-core
  qt6-wayland  # the window on Wayland sessions
)
test_packages=(
  libgtest-dev libgmock-dev
  ccache  # repeated builds of make test and make check take unchanged sources from its cache
  lld  # links the test builds, three times faster than GNU ld
  openbox trayer xdotool
  x11-xserver-utils  # xrandr: two monitors on one X screen for the session test of a picture per monitor
  # Xorg with its dummy driver: two real RandR outputs of different shapes, which the desktops' own
  # per-monitor settings need (they ignore a monitor made with xrandr --setmonitor on Xvfb).
  xserver-xorg-core xserver-xorg-video-dummy keyboard-configuration
  xwallpaper  # another program setting the X root's background at the same moment as Drivane
  gsettings-desktop-schemas cinnamon-desktop-data mate-desktop-common
  clang libclang-rt-14-dev
  # xfconf only recommends the library its tools need; plasma-desktop holds the containment plasmashell loads.
  dbus-daemon xfconf libxfconf-0-3 xfdesktop4 pcmanfm-qt pcmanfm sway swaybg grim util-linux
  plasma-workspace plasma-desktop
  # The package test: the .deb is built, checked and installed.
  dpkg-dev file lintian appstream desktop-file-utils man-db
)
deb_packages=(dpkg-dev file)
windows_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 wine
  lld  # links the Windows programs (GNU ld takes ten times as long with the static Qt)
  zstd dpkg-dev qt6-base-dev-tools googletest
  nasm  # the SIMD code of libjpeg-turbo and dav1d
  libz-mingw-w64-dev  # zlib for libpng, as Debian builds it for MinGW
  meson  # dav1d's build
)
case "${1:-}" in
  test) packages+=("${test_packages[@]}") ;;  # make test's Windows part asks for the windows group itself
  windows) packages+=("${windows_packages[@]}") ;;
  deb) packages+=("${deb_packages[@]}") ;;
  bench) packages+=("${test_packages[@]}" libjpeg-turbo-progs giflib-tools netpbm webp libheif-examples xwallpaper feh hyperfine time strace) ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# A fresh machine may have no package lists yet: fetch them only when the install needs them.
if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
