# The two set-up commands of the README. Both install what they need first.
.PHONY: run test check bench test-desktops fuzz windows test-windows mingw-configure deb

# make run builds only what running needs, in its own optimised build.
run:
	@scripts/ensure-deps.sh
	cmake --preset release
	cmake --build --preset release --target drivane drivane-shot drivane-samples
	scripts/run.sh

# One build, with AddressSanitizer and UndefinedBehaviorSanitizer, runs every Linux test, then the real
# desktops two at a time (each case starts a whole desktop of its own); beside it, the Windows build's tests
# under Wine, a few seconds of each fuzz target, and the Debian package installed and tried (scripts/test.sh
# runs the four side by side).
test:
	@scripts/ensure-deps.sh test
	@scripts/ensure-deps.sh windows
	scripts/test.sh

# The fast loop while working: an unsanitised debug build (dev preset) and the ordinary Linux cases, without
# the real sessions and desktops (labels session and desktops) that make test adds.
check:
	@scripts/ensure-deps.sh test
	cmake --preset dev
	cmake --build --preset dev
	ctest --preset dev -j 4 -LE 'desktops|session|package'

# The Windows build (MinGW-w64, static Qt from scripts/windows-deps.sh's cache) and its tests under Wine.
test-windows: mingw-configure
	cmake --build --preset mingw -j 2
	ctest --preset mingw -j 2
	@scripts/skipped-summary.sh build/mingw

# Not one of the two set-up commands: a self-contained drivane.exe for Windows (no DLLs beside it), stripped,
# at build/drivane.exe.
windows: mingw-configure
	cmake --build --preset mingw -j 2 --target drivane
	x86_64-w64-mingw32-strip -o build/drivane.exe build/mingw/src/drivane.exe
	@ls -l build/drivane.exe

# What both Windows targets start with: MinGW-w64 and Wine, the cross-built Qt and picture libraries, the
# configured build folder.
mingw-configure:
	@scripts/ensure-deps.sh windows
	scripts/windows-deps.sh
	cmake --preset mingw

# Only the desktop backends and the program against the real desktops (part of make test).
test-desktops:
	@scripts/ensure-deps.sh test
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan -j 2 -L desktops

# Not one of the two set-up commands: the benchmarks, with the tools they compare against.
bench:
	@scripts/ensure-deps.sh bench
	cmake --preset release-bench
	cmake --build --preset release-bench
	scripts/bench.sh

# Not one of the two set-up commands: each fuzz target for a few minutes, and the kill test at length.
fuzz:
	@scripts/ensure-deps.sh test
	cmake --preset asan
	cmake --build --preset asan
	DRIVANE_KILLS=300 ctest --preset asan -R CrashConsistency --timeout 3600
	scripts/fuzz.sh 180

# Not one of the two set-up commands: the Debian package, build/drivane_<version>_<arch>.deb, made by CPack
# from an optimised build (install it with `sudo apt install ./build/drivane_*.deb`).
deb:
	@scripts/ensure-deps.sh deb
	scripts/make-deb.sh
