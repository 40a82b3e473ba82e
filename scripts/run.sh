#!/usr/bin/env bash
# Starts Drivane. On a desktop it simply runs. Without a display it shows what Drivane looks like: it runs
# Drivane on a private Xvfb server with a throwaway HOME, saves a screenshot of the window to
# build/screenshot.png, and closes everything again.
set -euo pipefail
cd "$(dirname "$0")/.."
binary=build/dev/src/drivane
shot=build/dev/tools/drivane-shot

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$binary"
fi

display=
for n in $(seq 90 150); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=$n; break; fi
done
[[ -n "$display" ]] || { echo "no free X display number found" >&2; exit 1; }

scratch=$(mktemp -d)
cleanup() {
  [[ -n "${app_pid:-}" ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n "${xvfb_pid:-}" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp -noreset >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
export DISPLAY=":$display"

mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" "$binary" &
app_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Drivane' | head -n 1)
sleep 1
"$shot" build/screenshot.png "$window"
echo "Drivane ran on display :$display; its window is in build/screenshot.png"
echo "Settings it wrote ($scratch/home/.config/drivane/drivane.ini):"
sed 's/^/  /' "$scratch/home/.config/drivane/drivane.ini"
