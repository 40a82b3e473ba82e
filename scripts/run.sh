#!/usr/bin/env bash
# Starts Drivane. On a desktop it simply runs, with the user's own settings. Without a display it shows
# Drivane's main job: on a private Xvfb server, with a throwaway HOME whose settings list a folder of sample
# pictures, change at start and auto-close on, Drivane changes the wallpaper and ends by itself; the window is
# saved to build/screenshot.png and the resulting desktop to build/desktop.png.
set -euo pipefail
cd "$(dirname "$0")/.."
binary=build/release/src/drivane
shot=build/release/tools/drivane-shot
samples=build/release/tools/drivane-samples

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

pictures="$scratch/home/Pictures/Drivane samples"
settings="$scratch/home/.config/drivane/drivane.ini"
mkdir -p "$scratch/runtime" "$pictures" "$(dirname "$settings")"
chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
"$samples" "$pictures"
cat >"$settings" <<INI
[DRIVANE]
STRETCH=1
AUTOCHANGE=1
AUTOCLOSE=1
CLOSETIME=5
[DIRECTORIES]
DIR0=$pictures
[CHECKED]
DIR0=0
INI

env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CURRENT_DESKTOP -u DBUS_SESSION_BUS_ADDRESS \
  HOME="$scratch/home" "$binary" &
app_pid=$!

window=$(timeout 20 xdotool search --sync --name '^Drivane' | head -n 1)
sleep 1
"$shot" build/screenshot.png "$window"
echo "Drivane runs on display :$display with sample pictures in $pictures"
echo "Its window: build/screenshot.png"
# Auto-close ends it a few seconds after the change.
if timeout 30 tail --pid="$app_pid" -f /dev/null; then
  app_pid=
  echo "Drivane closed itself after the countdown."
else
  echo "Drivane did not close by itself within 30 seconds." >&2
fi
"$shot" build/desktop.png
echo "The desktop it left: build/desktop.png"
echo "Settings afterwards:"
sed 's/^/  /' "$settings"
