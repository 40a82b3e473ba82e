#!/usr/bin/env bash
# Runs a Windows program of the MinGW build under Wine, headless: CMake's CMAKE_CROSSCOMPILING_EMULATOR for
# the mingw preset (CTest runs every Windows test through it).
#   wine-run.sh <program.exe> [arguments...]
#   wine-run.sh --desktop WxH <program.exe> [arguments...]
# The prefix is Drivane's own (DRIVANE_WINEPREFIX, default build/mingw/wineprefix), never the user's.
# With --desktop the program runs on a real display instead: a Wine virtual desktop of that size on an Xvfb
# server of its own, in a prefix of its own (default build/mingw/wineprefix-desktop), as Windows draws it:
# the desktop paints the wallpaper, windows minimise into the desktop. Server and Xvfb end with the program.
# Before the first program, the wineserver and the prefix are started once, detached, with their output on
# /dev/null and none of the caller's descriptors: otherwise CTest waits for Wine's helper processes, which
# hold its output pipes, long after the test has ended.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
desktop=
if [[ "${1:-}" == --desktop ]]; then
  desktop=${2:?"--desktop needs a size such as 800x600"}
  shift 2
  export WINEPREFIX=${DRIVANE_WINEPREFIX:-$repo/build/mingw/wineprefix-desktop}
else
  export WINEPREFIX=${DRIVANE_WINEPREFIX:-$repo/build/mingw/wineprefix}
fi
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts while the prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Wine drops every variable whose name starts with QT_ and strips the WINE prefix from these: the programs see
# QT_QPA_PLATFORM and QT_QPA_FONTDIR (the offscreen platform draws text with FreeType from that folder;
# Z: is the Linux root in every prefix).
export WINEQT_QPA_PLATFORM=${WINEQT_QPA_PLATFORM:-offscreen}
export WINEQT_QPA_FONTDIR=${WINEQT_QPA_FONTDIR:-Z:\\usr\\share\\fonts\\truetype\\dejavu}
unset DISPLAY WAYLAND_DISPLAY  # headless: a prefix used with a display is kept apart (see README)

# Runs a command detached from the caller: a new session, no descriptor of the caller's open (CTest's
# pipes, the lock below), /dev/null for input and output.
detached() {
  local fd
  (
    for fd in /proc/$BASHPID/fd/*; do
      fd=${fd##*/}
      if [[ $fd -gt 2 ]]; then eval "exec $fd>&-" 2>/dev/null || true; fi
    done
    exec setsid "$@" </dev/null >/dev/null 2>&1
  )
}

start_wine() {
  mkdir -p "$WINEPREFIX"
  # One caller at a time makes the prefix (CTest runs tests in parallel).
  exec 9>"$WINEPREFIX.lock"
  flock 9
  # Stays 30 s after its last program; exits at once when this prefix's server already runs.
  detached wineserver -p30 || true
  # A new server's first program starts Wine's services (services.exe, winedevice, ...), which live as long
  # as the server and keep that program's output open: wineboot starts them here, detached. A quarter of a
  # second when they already run.
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    detached wine wineboot --init
  else
    detached wine wineboot
  fi
  exec 9>&-
}

# Starts an Xvfb of its own on a free display number (DISPLAY set), stopped when this script ends.
start_display() {
  local fifo
  fifo=$(mktemp -u) && mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
  xvfb=$!
  local number
  read -r -t 20 number <"$fifo" || true
  rm -f "$fifo"
  if [[ -z "$number" ]]; then
    echo "Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=:$number
}

stop_session() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true  # gone before the next run starts its own
  [[ -n "${xvfb:-}" ]] && kill "$xvfb" 2>/dev/null || true
}

if [[ $# -eq 0 ]]; then
  echo "usage: $0 [--desktop WxH] <program.exe> [arguments...]" >&2
  exit 2
fi
if [[ -z "$desktop" ]]; then
  start_wine
  exec wine "$@"
fi

unset WINEQT_QPA_PLATFORM WINEQT_QPA_FONTDIR  # Qt's own Windows platform, on the virtual desktop
trap stop_session EXIT
start_display
start_wine
# Every program of the prefix on the virtual desktop. The desktop a wineserver starts with stays, so the
# server (and the one a new prefix started for wineboot) is stopped once the setting is in and started again.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$desktop" /f >/dev/null 2>&1
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
start_wine
status=0
wine "$@" || status=$?
exit "$status"
