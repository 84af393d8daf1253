# The two commands of the README. Everything else is CMake's.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test build deps bench fuzz clean

deps:
	@scripts/deps.sh

build: deps
	@cmake -S . -B build $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS) -- --no-print-directory

build-asan/CMakeCache.txt: | deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMOR_SANITIZE=ON >/dev/null

run: build
	@./build/velmor

test: build build-asan/CMakeCache.txt
	@cmake --build build-asan -j $(JOBS) -- --no-print-directory
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

bench: build
	@cmake --build build --target velmor_bench -j $(JOBS)
	@./build/bench/velmor_bench

# Millions of random keys and clicks; FUZZ_SEEDS x FUZZ_EVENTS, from FUZZ_FIRST_SEED on.
FUZZ_SEEDS ?= 200
FUZZ_EVENTS ?= 20000
FUZZ_FIRST_SEED ?= 1000
fuzz: build
	VELMOR_FUZZ_SEEDS=$(FUZZ_SEEDS) VELMOR_FUZZ_EVENTS=$(FUZZ_EVENTS) \
	  VELMOR_FUZZ_FIRST_SEED=$(FUZZ_FIRST_SEED) ./build/tests/fuzz_tests --gtest_filter='Fuzz.*'

clean:
	rm -rf build build-asan
