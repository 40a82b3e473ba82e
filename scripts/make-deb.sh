#!/usr/bin/env bash
# Builds the Debian package build/drivane_<version>_<arch>.deb from the release configuration: the program
# and everything `cmake --install` puts beside it, with dependencies computed by dpkg-shlibdeps. Prints the
# package's path last. Used by `make deb` and by the package test.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release >&2
cpack --preset release >&2
ls -t build/drivane_*.deb | head -n 1
