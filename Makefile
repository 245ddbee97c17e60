# Front for the CMake build. `make run` and `make test` install what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
ARGS ?=
# WERROR=ON turns warnings in our own code into errors (CI sets it).
WERROR ?= OFF

.PHONY: all deps configure build run test bench clean tsan asan fuzz

all: build

deps:
	@bash scripts/setup.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKINETRA_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/bin/kinetra $(ARGS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/*/bench_*; do [ -x "$$b" ] && KINETRA_ASSETS_DIR=$(CURDIR)/assets "$$b"; done; true

# Sanitizer builds in their own folders.
tsan:
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKINETRA_SANITIZE=thread -DKINETRA_BENCHMARKS=OFF >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) $(if $(FILTER),-R '$(FILTER)',)

asan:
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKINETRA_SANITIZE=address -DKINETRA_BENCHMARKS=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS)

clean:
	@rm -rf $(BUILD_DIR) build-tsan build-asan build-fuzz

# The long fuzz run on an AddressSanitizer + UndefinedBehaviorSanitizer build: FUZZ_SECONDS per kind
# of file (default ten minutes), FUZZ_JOBS kinds at a time; `make test` runs a short seeded one.
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 4
fuzz: deps
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKINETRA_SANITIZE=address,undefined -DKINETRA_BENCHMARKS=OFF -DBUILD_TESTING=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target kinetra-fuzz
	@KINETRA_ASSETS_DIR=$(CURDIR)/assets tools/fuzz/run_long.sh build-fuzz/bin/kinetra-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS) $(or $(FUZZ_SEED),$$(date +%s)) build-fuzz/fuzz-findings
