#!/usr/bin/env bash
# A whole change of a 6000x4000 JPEG onto a 1920x1080 X root, against xwallpaper and feh, on a private Xvfb.
set -euo pipefail
build=${1:-build/bench}
display=
for n in $(seq 160 220); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=$n; break; fi
done
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
DISPLAY=":$display" "$build/bench/apply/bench_apply"
