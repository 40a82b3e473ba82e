#!/usr/bin/env bash
# Prints one line per test that the last CTest run in the build folder skipped, with the reason the test gave
# (for instance the picture suites missing beside the clone), so a skip never passes unnoticed.
set -euo pipefail
log="${1:?build folder}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
  / Testing: / { test = $0; sub(/.* Testing: /, "", test) }
  /: Skipped$/ { getline reason; printf "skipped: %s (%s)\n", test, reason; skipped++ }
  END { if (skipped) printf "%d test(s) skipped, see above\n", skipped }
' "$log"
