#!/usr/bin/env bash
# Start-up reading of a settings file of 50,000 folders, and one write into it.
set -euo pipefail
"${1:-build/bench}/bench/settings/bench_settings"
