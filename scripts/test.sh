#!/usr/bin/env bash
# make test: every test of Drivane, in four lanes that run side by side so that the machine's cores stay busy
# while tests wait on X servers, desktops and Wine:
#   linux    the sanitizer build (asan preset), its ordinary, session and real-desktop tests three at a time (the
#            sessions and desktops mostly wait on their own X servers and buses)
#   windows  the MinGW build and its tests under Wine
#   fuzz     the libFuzzer build and a few seconds of each target
#   package  the Debian package from the release build, installed, tried and removed (label package)
# The linux lane goes first; the Windows build comes next (its tests under Wine make its lane the second
# longest); the fuzz and package lanes, which finish well before the others, take the cores both leave idle.
# Each lane writes build/test-logs/<lane>.log; a failed lane's log is shown at the end, and the exit status
# is non-zero when any lane failed. Prints the time each step took.
#   test.sh [lane...]     default: all four
set -uo pipefail
cd "$(dirname "$0")/.."

lanes=("$@")
[[ ${#lanes[@]} -gt 0 ]] || lanes=(linux windows fuzz package)
logs=build/test-logs
mkdir -p "$logs"

# step <name> <command...>: runs one step of a lane, with its duration in the lane's log.
step() {
  local name=$1
  shift
  local start=$SECONDS
  echo "== $name: $*"
  "$@"
  local status=$?
  echo "== $name: $((SECONDS - start)) s, status $status"
  return $status
}

linux_lane() {
  step configure cmake --preset asan &&
    step build cmake --build --preset asan &&
    step tests ctest --preset asan -j 3 -LE package &&
    scripts/skipped-summary.sh build/asan
}

windows_lane() {
  step deps scripts/windows-deps.sh &&
    step configure cmake --preset mingw &&
    step build nice -n 5 cmake --build --preset mingw -j 2 &&
    step tests ctest --preset mingw -j 3 &&
    scripts/skipped-summary.sh build/mingw
}

fuzz_lane() {
  step fuzz nice -n 15 scripts/fuzz.sh 5
}

# The package test is registered in the sanitizer build's folder, which the linux lane configures first.
package_lane() {
  step deb nice -n 15 scripts/make-deb.sh &&
    step wait-for-asan-configure wait_for_file build/asan/CTestTestfile.cmake 900 &&
    step install ctest --preset asan -L package &&
    scripts/skipped-summary.sh build/asan
}

wait_for_file() {
  local waited=0
  until [[ -f "$1" ]]; do
    ((waited++ < $2)) || { echo "$1 did not appear within $2 s"; return 1; }
    sleep 1
  done
}

declare -A pids
started=$SECONDS
for lane in "${lanes[@]}"; do
  case "$lane" in
    linux | windows | fuzz | package) ;;
    *) echo "test.sh: no lane $lane" >&2; exit 2 ;;
  esac
  "${lane}_lane" >"$logs/$lane.log" 2>&1 &
  pids[$lane]=$!
  echo "test: $lane lane started (log: $logs/$lane.log)"
done

failed=()
for lane in "${lanes[@]}"; do
  if wait "${pids[$lane]}"; then
    echo "test: $lane lane passed"
  else
    failed+=("$lane")
    echo "test: $lane lane FAILED"
  fi
done

# What each lane skipped and how long each step took, then the end of each failed lane's log.
for lane in "${lanes[@]}"; do
  grep -E '^(== [a-z-]+: [0-9]+ s|skipped: |[0-9]+ test\(s\) skipped|fuzz: .* (ok|FAILED|skipped))' "$logs/$lane.log" |
    sed "s/^/$lane: /"
done
for lane in "${failed[@]}"; do
  echo "---------------- $lane lane's log ($logs/$lane.log) ----------------"
  tail -n 400 "$logs/$lane.log"
done
echo "test: $((SECONDS - started)) s in all"
[[ ${#failed[@]} -eq 0 ]]
