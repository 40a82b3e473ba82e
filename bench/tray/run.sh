#!/usr/bin/env bash
# Idle cost of Drivane next to a minimal Qt Widgets window, all on one private Xvfb with trayer as the tray:
# the real program started with timed change on (so it hides its window and waits in the tray), the tray
# icon component alone, the minimal window, and a window of Qt's own controls that hides behind a tray icon
# (no aim: it shows what text and controls cost any Qt program). Resident size and wake-ups over an idle span, and which
# timeouts the program's event loop waits with (strace), to see which timers run while it idles; then where
# the two resident sizes differ, mapping by mapping (smaps). Last, start-up to the window shown: exec until a
# window of the process is mapped and viewable, a first start of Drivane (no settings) against the minimal
# window (and a window of Qt controls), in rounds of alternating order on the same display.
# Usage: run.sh <build folder> [seconds] [start-up rounds]
set -euo pipefail
build=${1:-build/bench}
seconds=${2:-35}  # longer than the 30-second check, so that it shows once
rounds=${3:-9}
bench="$build/bench/tray/bench_tray_idle"
minimal="$build/bench/tray/bench_minimal_qt"
probe="$build/bench/tray/bench_startup_probe"
drivane="$build/src/drivane"
for program in "$bench" "$minimal" "$probe" "$drivane"; do
  [[ -x "$program" ]] || { echo "no $program: build the release-bench preset first" >&2; exit 1; }
done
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
# No session bus, and settings of its own: no program reaches the desktop or files of whoever runs this.
unset DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/drivane" "$XDG_DATA_HOME"
# Timed change every two weeks (item 13); the last change defaults to the start, so none is due.
printf '[DRIVANE]\nTIMEDCHANGE=1\nCHANGETIME=13\nAUTOCLOSE=0\nAUTOCHANGE=0\n' >"$XDG_CONFIG_HOME/drivane/drivane.ini"

trayer --edge top --align right --widthtype pixel --width 60 --heighttype pixel --height 20 \
  >"$scratch/trayer.log" 2>&1 &
pids+=($!)
sleep 1

"$drivane" >"$scratch/drivane.log" 2>&1 &
drivane_pid=$!
pids+=("$drivane_pid")
sleep 2  # start-up: the window is shown, then hidden at its first activation
"$bench" tray "$seconds" >"$scratch/tray" &
tray_pid=$!
linger=5  # the minimal window stays this long after its figures, for its smaps to be read beside Drivane's
"$minimal" minimal "$seconds" "$linger" >"$scratch/minimal" &
minimal_pid=$!
"$minimal" controls "$seconds" >"$scratch/controls" &
controls_pid=$!

# Sleeps that a process's threads ended: every one is a wake-up.
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }
status_kib() { awk -v field="$2:" '$1 == field { print $2 }' /proc/"$1"/status; }

sleep 1  # as the two others settle (each measures its own span from here)
strace_log="$scratch/strace"
if command -v strace >/dev/null; then
  strace -f -qq -e trace=poll,ppoll -o "$strace_log" -p "$drivane_pid" 2>/dev/null &
  strace_pid=$!
  sleep 0.5  # attaching stops every thread once, which counts as a switch of each
fi
switches_before=$(switches "$drivane_pid")
sleep "$seconds"
switches_after=$(switches "$drivane_pid")
drivane_rss=$(status_kib "$drivane_pid" VmRSS)
drivane_hwm=$(status_kib "$drivane_pid" VmHWM)
drivane_threads=$(status_kib "$drivane_pid" Threads)
if [[ -n "${strace_pid:-}" ]]; then kill "$strace_pid" 2>/dev/null || true; wait "$strace_pid" 2>/dev/null || true; fi
for _ in $(seq 50); do [[ -s "$scratch/minimal" ]] && break; sleep 0.1; done
cp /proc/"$drivane_pid"/smaps "$scratch/drivane.smaps"
cp /proc/"$minimal_pid"/smaps "$scratch/minimal.smaps"
wait "$tray_pid" "$minimal_pid" "$controls_pid"
kill "$drivane_pid" 2>/dev/null || true

field() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" "$scratch/$1"; }
{
  echo "drivane $drivane_rss $drivane_hwm $drivane_threads $((switches_after - switches_before))"
  for program in tray minimal controls; do
    echo "$program $(field $program rss_kib) $(field $program hwm_kib) $(field $program threads) $(field $program wakeups)"
  done
} | awk -v seconds="$seconds" '
  { name[NR] = $1 == "drivane" ? "drivane, hidden in the tray (timed)" : $1 == "tray" ? "tray icon component alone" \
              : $1 == "minimal" ? "minimal Qt Widgets window" : "Qt controls window, then tray"
    rss[NR] = $2; hwm[NR] = $3; threads[NR] = $4; wakeups[NR] = $5 }
  END {
    printf "%-36s %8s %9s %8s %11s\n", "program", "RSS MiB", "peak MiB", "threads", "wake-ups/s"
    for (i = 1; i <= NR; i++)
      printf "%-36s %8.1f %9.1f %8d %11.2f\n", name[i], rss[i] / 1024, hwm[i] / 1024, threads[i], wakeups[i] / seconds
    ratio = rss[1] / rss[3]
    printf "%-44s measured %8.1f MiB reference %8.1f MiB ratio %5.2f  aim <= 1.1  %s\n",
           "idle RSS, hidden in the tray / minimal Qt", rss[1] / 1024, rss[3] / 1024, ratio, ratio <= 1.1 ? "met" : "NOT MET"
    printf "%-44s measured %8.1f MiB reference %8.1f MiB ratio %5.2f  (what text and controls cost, no aim)\n",
           "idle RSS / Qt controls window in the tray", rss[1] / 1024, rss[4] / 1024, rss[1] / rss[4]
  }'
if [[ -s "$strace_log" ]]; then
  # The event loop's waits: a timeout of -1 waits for input alone; any other is when the next timer is due.
  awk -v seconds="$seconds" '
    /poll\(/ {
      calls++
      if (match($0, /tv_sec=[0-9]+, tv_nsec=[0-9]+/)) {
        split(substr($0, RSTART, RLENGTH), parts, /[=,]/); timeout = int(parts[2] * 1000 + parts[4] / 1000000)
      } else if (match($0, /\], [0-9]+, -?[0-9]+/)) {
        count = split(substr($0, RSTART, RLENGTH), parts, ", "); timeout = parts[count]
      } else { timeout = "unknown" }
      seen[timeout]++
    }
    END {
      line = ""
      for (t in seen) line = line sprintf(" %s ms x%d;", t, seen[t])
      printf "drivane event-loop waits over %d s (strace): %d call(s), timeouts:%s\n", seconds, calls, line
    }' "$strace_log"
fi

# Resident memory by mapping: a shared library by its file name, the heap, and the rest of the anonymous
# memory; the rows where Drivane holds 64 KiB more or less than the minimal window, largest first.
printf "%-40s %11s %11s %11s\n" "resident by mapping" "drivane KiB" "minimal KiB" "difference"
awk '
  FNR == 1 { side = FILENAME ~ /drivane/ ? 1 : 2 }
  /^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "[anonymous]"; sub(/.*\//, "", name); next }
  $1 == "Rss:" { rss[name, side] += $2; names[name] = 1; total[side] += $2 }
  END {
    for (n in names) {
      d = rss[n, 1] - rss[n, 2]
      if (d >= 64 || d <= -64) printf "%-40s %11d %11d %11d\n", n, rss[n, 1], rss[n, 2], d
    }
    printf "%-40s %11d %11d %11d\n", "(all mappings)", total[1], total[2], total[1] - total[2]
  }' "$scratch/drivane.smaps" "$scratch/minimal.smaps" | sort -k4,4nr

# Start-up to the window shown, in rounds whose order rotates: Drivane (each run a first start with settings
# folders of its own), the minimal window, and the window of Qt controls (no aim: what Qt's text, controls and
# tray icon cost any program). Each run gives the wall time and the processor time it used up to then.
startup_runs="$scratch/startup"
for round in $(seq "$rounds"); do
  first=$(mktemp -d "$scratch/first.XXXXXX")
  mkdir -p "$first/home" "$first/config" "$first/data"
  for turn in 0 1 2; do
    case $(((round + turn) % 3)) in
      0) d=$(HOME="$first/home" XDG_CONFIG_HOME="$first/config" XDG_DATA_HOME="$first/data" "$probe" "$drivane") ;;
      1) m=$("$probe" "$minimal" minimal 60) ;;
      2) c=$("$probe" "$minimal" controls 60) ;;
    esac
    sleep 0.2
  done
  echo "$round $d $m $c" >>"$startup_runs"
done
# round; drivane, minimal and controls wall and processor seconds; drivane's wall and processor ratios to both
awk '{ printf "%s %s %s %s %s %s %s %.4f %.4f %.4f %.4f\n", $1, $2, $3, $4, $5, $6, $7, $2 / $4, $3 / $5, $2 / $6, $3 / $7 }' \
  "$startup_runs" >"$startup_runs.ratios"
printf "%-6s %10s %10s %10s %7s %10s %10s %10s %7s\n" "round" "drivane s" "minimal s" "controls s" "ratio" \
  "drivane cpu" "minimal cpu" "controls cpu" "ratio"
awk '{ printf "%-6d %10.3f %10.3f %10.3f %7.2f %10.3f %10.3f %10.3f %7.2f\n", $1, $2, $4, $6, $8, $3, $5, $7, $9 }' \
  "$startup_runs.ratios"
# The medians, each column on its own (awk has no sort of its own everywhere).
median() { awk -v c="$1" '{ print $c }' "$startup_runs.ratios" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
awk -v d="$(median 2)" -v m="$(median 4)" -v c="$(median 6)" -v r="$(median 8)" -v rc="$(median 10)" \
  -v dp="$(median 3)" -v mp="$(median 5)" -v cp="$(median 7)" -v rp="$(median 9)" -v rcp="$(median 11)" \
  -v n="$rounds" 'BEGIN {
  printf "%-44s measured %6.3f s reference %6.3f s ratio %5.2f (medians of %d rounds)  aim <= 1.2  %s\n",
         "start-up to the window shown / minimal Qt", d, m, r, n, r <= 1.2 ? "met" : "NOT MET"
  printf "%-44s measured %6.3f s reference %6.3f s ratio %5.2f\n", "processor time to the window shown", dp, mp, rp
  printf "%-44s measured %6.3f s reference %6.3f s ratio %5.2f  (processor %5.2f; no aim)\n",
         "start-up / Qt controls window", d, c, rc, rcp }'
