# The two commands of the README, and the package. Everything else is CMake's.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The developers' builds: warnings are errors, the tests and benchmarks are asked for
# (configuring fails where their libraries are missing), and the tests check the package.
# Every build asks for velmor-pdf, so that a missing cairo fails it rather than leaving
# the converter out.
DEVELOPER_FLAGS = -DVELMOR_WERROR=ON -DBUILD_TESTING=ON -DVELMOR_PDF=ON
# The package's build, as a Debian packager makes it: Release, the system's shared
# libraries, Debian's hardening flags, no tests; the warnings still errors here.
HARDENED = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
RELEASE_FLAGS = -DCMAKE_BUILD_TYPE=Release -DVELMOR_STATIC=OFF -DVELMOR_WERROR=ON \
  -DBUILD_TESTING=OFF -DVELMOR_BENCH=OFF -DVELMOR_PDF=ON -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$$($(HARDENED) CXXFLAGS) $$($(HARDENED) CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$$($(HARDENED) LDFLAGS)"

.PHONY: run test build build-asan release deb deps bench fuzz clean

deps:
	@scripts/deps.sh

build: deps
	@cmake -S . -B build $(CMAKE_FLAGS) $(DEVELOPER_FLAGS) -DVELMOR_BENCH=ON \
	  -DVELMOR_PACKAGE_DIR=$(CURDIR)/build-release >/dev/null
	@cmake --build build -j $(JOBS) -- --no-print-directory

build-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMOR_SANITIZE=ON \
	  $(DEVELOPER_FLAGS) -DVELMOR_BENCH=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS) -- --no-print-directory

release: deps
	@cmake -S . -B build-release $(RELEASE_FLAGS) >/dev/null
	@cmake --build build-release -j $(JOBS) -- --no-print-directory

# build-release/velmor_<version>_<architecture>.deb and velmor-pdf_<version>_<architecture>.deb
deb: release
	@cd build-release && cpack -G DEB

run: build
	@./build/velmor

test: build build-asan deb
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

bench: build release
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
	rm -rf build build-asan build-release
