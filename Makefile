# The two set-up commands: `make run` plays the game, `make test` runs every test.
JOBS ?= $(shell nproc)
GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: run test bench fuzz deps build-release build-test clean

deps:
	@scripts/install-deps.sh

build-release: deps
	@test -f build/release/CMakeCache.txt || cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF
	cmake --build build/release -j $(JOBS) --target typewords runner

run: build-release
	cd build/release && ./typewords

build-test: deps
	@test -f build/test/CMakeCache.txt || cmake -S . -B build/test $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_SANITIZE=ON
	cmake --build build/test -j $(JOBS)

test: build-test
	cd build/test && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: deps
	@test -f build/bench/CMakeCache.txt || cmake -S . -B build/bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF -DQX_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench_*; do [ -x "$$b" ] || continue; echo "== $$b"; $$b || exit 1; done

# Each fuzz target runs for FUZZ_SECONDS on its own corpus folder.
FUZZ_SECONDS ?= 60
fuzz: deps
	@test -f build/fuzz/CMakeCache.txt || CC=clang CXX=clang++ cmake -S . -B build/fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_TESTS=OFF -DQX_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS)
	@for f in build/fuzz/fuzz_*; do n=$$(basename $$f); mkdir -p build/fuzz/corpus/$$n; \
	  echo "== $$n"; $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 build/fuzz/corpus/$$n || exit 1; done

clean:
	rm -rf build
