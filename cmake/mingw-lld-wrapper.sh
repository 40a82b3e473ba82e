#!/usr/bin/env bash
# Runs the link step of Debian's MinGW-w64 GCC with lld in place of GNU ld: GNU ld takes seconds to link a
# program with the static Qt, lld a tenth of that. GCC runs each of its steps through this script (its
# -wrapper option): the arguments are lld's path, then the step's command. The compiler's steps run as they
# are; the linker driver (collect2) is replaced by lld, given the same arguments less the LTO plugin's, which
# the build does not use. (This GCC ignores -fuse-ld=lld: it was built with GNU ld's path written in.)
set -euo pipefail
lld=$1
shift
if [[ "$1" != */collect2 ]]; then
  exec "$@"
fi
shift
arguments=()
while (($# > 0)); do
  case "$1" in
    -plugin) shift 2 ;;
    -plugin-opt=*) shift ;;
    *) arguments+=("$1"); shift ;;
  esac
done
exec "$lld" "${arguments[@]}"
