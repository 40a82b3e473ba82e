#!/usr/bin/env bash
# The Debian package as a user gets it: built from the release configuration (scripts/make-deb.sh), checked
# by lintian and by the desktop's own validators, installed with apt-get, run (--version, and a one-shot
# --change on a private Xvfb with a throwaway home), and removed again, also when a step fails.
#   PackageTest.sh <source folder> <version>
# Exit status 77 (skipped) when it may not install packages here.
set -euo pipefail
source_dir=$1
version=$2
cd "$source_dir"

fail() { echo "FAILED: $*" >&2; exit 1; }
# The line after ": Skipped" is the reason scripts/skipped-summary.sh reports.
skip() { printf '%s: Skipped\n%s\n' "$0" "$1"; exit 77; }

scratch=$(mktemp -d)
installed=
cleanup() {
  [[ -n "${xvfb_pid:-}" ]] && kill "$xvfb_pid" 2>/dev/null || true
  if [[ -n "$installed" ]]; then
    if ! DEBIAN_FRONTEND=noninteractive apt-get remove -y --purge drivane >"$scratch/remove.log" 2>&1 ||
      dpkg-query -W drivane >/dev/null 2>&1; then
      cat "$scratch/remove.log" >&2
      echo "FAILED: the package could not be removed" >&2
      rm -rf "$scratch"
      exit 1
    fi
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

deb=$(scripts/make-deb.sh 2>"$scratch/build.log") || { cat "$scratch/build.log" >&2; fail "make-deb.sh"; }
[[ "$(basename "$deb")" == "drivane_${version}_$(dpkg --print-architecture).deb" ]] || fail "package name $deb"

# Errors fail. Kept: the warning maintscript-calls-ldconfig (CPack adds an ldconfig call to postinst and
# postrm for any shared object under /usr/lib, here the private desktop module in /usr/lib/drivane, which
# the program opens by path: the call is useless but harmless), and the notes hardening-no-bindnow and
# hardening-no-fortify-functions (the release configuration builds with the compiler's defaults, not with
# dpkg-buildflags) and binary-has-unneeded-section (.comment, which CPack's strip leaves).
lintian_status=0
lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$scratch/lintian.log" || true
[[ $lintian_status -eq 0 ]] || fail "lintian found errors"

# The files as they are installed, checked by the tools the desktops and software centres use.
dpkg-deb -x "$deb" "$scratch/root"
desktop-file-validate "$scratch/root/usr/share/applications/drivane.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/io.github.drivane.Drivane.metainfo.xml" ||
  fail "appstreamcli validate"
man_warnings=$(LC_ALL=C.UTF-8 man --warnings -l "$scratch/root/usr/share/man/man1/drivane.1.gz" 2>&1 >/dev/null)
[[ -z "$man_warnings" ]] || fail "the manual page: $man_warnings"
dependencies=$(dpkg-deb -f "$deb" Depends)
[[ "$dependencies" == *libqt6widgets6* && "$dependencies" == *libc6* ]] ||
  fail "dependencies not from the program's libraries: $dependencies"

[[ $(id -u) -eq 0 ]] || skip "installing the package needs root; the package was built and checked: $deb"
if dpkg-query -W -f='${Status}' drivane 2>/dev/null | grep -q 'install ok installed'; then
  skip "a drivane package is installed on this machine already; the test would replace and then remove it"
fi

installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$(realpath "$deb")" \
  >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log" >&2; fail "apt-get install"; }
listed=$(dpkg -L drivane)
for file in /usr/bin/drivane /usr/share/applications/drivane.desktop /usr/share/metainfo/io.github.drivane.Drivane.metainfo.xml \
  /usr/share/man/man1/drivane.1.gz /usr/share/doc/drivane/copyright /usr/share/icons/hicolor/16x16/apps/drivane.png \
  /usr/share/icons/hicolor/48x48/apps/drivane.png /usr/share/icons/hicolor/256x256/apps/drivane.png; do
  grep -qx "$file" <<<"$listed" || fail "dpkg -L drivane does not list $file"
  [[ -f "$file" ]] || fail "$file is listed but not installed"
done

# A throwaway home and nothing of the caller's session: the program sees only what is set here.
home="$scratch/home"
pictures="$home/Pictures/Drivane test"
mkdir -p "$pictures" "$home/.config/drivane" "$scratch/runtime"
chmod 700 "$scratch/runtime"
build/release/tools/drivane-samples "$pictures" >/dev/null 2>&1 || fail "drivane-samples"
session=(env -i "HOME=$home" "PATH=/usr/bin:/bin" "XDG_RUNTIME_DIR=$scratch/runtime" "LANG=C.UTF-8")

printed=$("${session[@]}" /usr/bin/drivane --version 2>&1) || fail "drivane --version: $printed"
[[ "$printed" == *"$version"* ]] || fail "drivane --version printed: $printed"

display=
for n in $(seq 160 220); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=$n; break; fi
done
[[ -n "$display" ]] || fail "no free X display number"
Xvfb ":$display" -screen 0 800x600x24 -nolisten tcp -noreset >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done

settings="$home/.config/drivane/drivane.ini"
printf '[DRIVANE]\nSTRETCH=1\n[DIRECTORIES]\nDIR0=%s\n[CHECKED]\nDIR0=0\n' "$pictures" >"$settings"
status=0
timeout 60 "${session[@]}" "DISPLAY=:$display" /usr/bin/drivane --change >"$scratch/change.log" 2>&1 || status=$?
[[ $status -eq 0 ]] || { cat "$scratch/change.log" >&2; fail "drivane --change ended with status $status"; }

bitmap="$home/.local/share/drivane/drivane.bmp"
[[ "$(head -c 2 "$bitmap" 2>/dev/null)" == BM ]] || fail "no bitmap at $bitmap"
actual=$(sed -n 's/^ACTUALFILE=//p' "$settings")
[[ "$actual" == "$pictures"/* && -f "$actual" ]] || fail "ACTUALFILE names no picture of the folder: '$actual'"
DISPLAY=":$display" xprop -root _XROOTPMAP_ID | grep -q 'PIXMAP' || fail "the X root has no background pixmap"
echo "installed and ran $deb (removed on exit); the change showed $actual"
