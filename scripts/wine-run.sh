#!/usr/bin/env bash
# Runs a Windows program of the MinGW build under Wine, headless: CMake's CMAKE_CROSSCOMPILING_EMULATOR for
# the mingw preset (CTest runs every Windows test through it).
#   wine-run.sh <program.exe> [arguments...]
# The prefix is Drivane's own (DRIVANE_WINEPREFIX, default build/mingw/wineprefix), never the user's.
# Before the first program, the wineserver and the prefix are started once, detached, with their output on
# /dev/null and none of the caller's descriptors: otherwise CTest waits for Wine's helper processes, which
# hold its output pipes, long after the test has ended.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${DRIVANE_WINEPREFIX:-$repo/build/mingw/wineprefix}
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
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    detached wine wineboot --init
  fi
  exec 9>&-
}

if [[ $# -eq 0 ]]; then
  echo "usage: $0 <program.exe> [arguments...]" >&2
  exit 2
fi
start_wine
exec wine "$@"
