#!/usr/bin/env bash
# Times Drivane's picture conversion next to djpeg, gif2rgb and heif-convert (medians, warm cache, peak memory).
#   run.sh BUILD_FOLDER      the optimised build: cmake --preset release-bench && cmake --build --preset release-bench
# RUNS=N sets how many timed runs each side gets (default 5).
set -euo pipefail
build=${1:?usage: run.sh BUILD_FOLDER}
program="$build/bench/convert/bench_convert"
if [[ ! -x "$program" ]]; then
  echo "No $program: build the release-bench preset first." >&2
  exit 1
fi
exec "$program" --runs "${RUNS:-5}"
