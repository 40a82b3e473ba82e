#!/usr/bin/env bash
# Directory scan of 100,000 files against a bare readdir walk and find(1).
set -euo pipefail
"${1:-build/bench}/bench/scan/bench_scan"
