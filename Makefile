# The two set-up commands of the README. Both install what they need first.
.PHONY: run test deps

deps:
	@scripts/ensure-deps.sh

run: deps
	cmake --preset dev
	cmake --build --preset dev --target drivane drivane-shot
	scripts/run.sh

test: deps
	cmake --preset dev
	cmake --build --preset dev
	ctest --preset dev -j 2
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan -j 2
