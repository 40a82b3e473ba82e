#!/usr/bin/env bash
# Sizes of 20,000 small pictures from their headers, with and without the size cache.
set -euo pipefail
"${1:-build/bench}/bench/sizes/bench_sizes"
