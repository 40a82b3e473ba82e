#!/usr/bin/env bash
# Idle cost of Drivane in the tray next to a minimal Qt Widgets window, both on one private Xvfb with
# trayer as the tray: resident size and wake-ups over an idle span. Usage: run.sh <build folder> [seconds]
set -euo pipefail
build=${1:-build/bench}
seconds=${2:-10}
bench="$build/bench/tray/bench_tray_idle"
[[ -x "$bench" ]] || { echo "no $bench: build the bench_tray_idle target first" >&2; exit 1; }
for tool in Xvfb trayer; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipping the tray benchmark" >&2; exit 0; }
done

scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s "$scratch/display" ]] && break; sleep 0.1; done
[[ -s "$scratch/display" ]] || { echo "Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$scratch/display")"
export QT_QPA_PLATFORM=xcb
mkdir -m 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
# No session bus: neither program should reach the desktop of whoever runs the benchmark.
unset DBUS_SESSION_BUS_ADDRESS

trayer --edge top --align right --widthtype pixel --width 60 --heighttype pixel --height 20 \
  >"$scratch/trayer.log" 2>&1 &
pids+=($!)
sleep 1

"$bench" tray "$seconds" >"$scratch/tray" &
tray_pid=$!
"$bench" minimal "$seconds" >"$scratch/minimal" &
minimal_pid=$!
wait "$tray_pid" "$minimal_pid"

field() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" "$scratch/$1"; }
{
  for program in tray minimal; do
    echo "$program $(field "$program" rss_kib) $(field "$program" hwm_kib) $(field "$program" timer_events)" \
      "$(field "$program" wakeups) $(field "$program" tray)"
  done
} | awk -v seconds="$seconds" '
  { name[NR] = $1 == "tray" ? "Drivane tray icon, idle" : "minimal Qt Widgets window"
    rss[NR] = $2; hwm[NR] = $3; timers[NR] = $4; wakeups[NR] = $5; tray[NR] = $6 }
  END {
    printf "%-27s %10s %10s %13s %11s %5s\n", "program", "RSS MiB", "peak MiB", "timer events", "wake-ups/s", "tray"
    for (i = 1; i <= NR; i++)
      printf "%-27s %10.1f %10.1f %13d %11.2f %5s\n", name[i], rss[i] / 1024, hwm[i] / 1024, timers[i],
             wakeups[i] / seconds, tray[i]
    printf "RSS ratio tray/minimal: %.2f; aim: tray icon at most 32 MiB, no timer events while idle\n", rss[1] / rss[2]
  }'
