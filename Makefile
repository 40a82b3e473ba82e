# The two set-up commands of the README. Both install what they need first.
.PHONY: run test bench test-desktops

# make run builds only what running needs, in its own optimised build.
run:
	@scripts/ensure-deps.sh
	cmake --preset release
	cmake --build --preset release --target drivane drivane-shot drivane-samples
	scripts/run.sh

test:
	@scripts/ensure-deps.sh test
	cmake --preset dev
	cmake --build --preset dev
	ctest --preset dev -j 2 -LE desktops
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan -j 2 -LE desktops

# The desktop backends and the program against the real desktops (XFCE, LXQt, LXDE, sway, KDE Plasma), each
# started headless: these install the desktops' packages first (about 280 MB for Plasma) and take a few
# minutes.
test-desktops:
	@scripts/ensure-deps.sh desktops
	cmake --preset dev
	cmake --build --preset dev
	ctest --preset dev -L desktops

# Not one of the two set-up commands: the benchmarks, with the tools they compare against.
bench:
	@scripts/ensure-deps.sh bench
	cmake --preset release-bench
	cmake --build --preset release-bench
	scripts/bench.sh
