#!/usr/bin/env bash
# Runs every benchmark against the optimised build: each bench/<name>/run.sh gets the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
for runner in bench/*/run.sh; do
  echo "== ${runner%/run.sh}"
  bash "$runner" "$build"
done
