# Entry points. Each target installs what it needs from Debian's packages
# first (with sudo when not root), so a fresh machine needs only make and
# apt-get.
#
#   make run    build the emulator and open its window
#   make test   build with warnings as errors and sanitizers (g++ and clang++), run every
#               test, fuzz the renderer for a minute and soak the emulator for 30 s
#   make fuzz   fuzz the renderer for FUZZ_SECONDS (default 600)
#   make soak   soak the emulator for SOAK_SECONDS (default 600)
#   make bench  run the benchmarks; the table of results lands in build/bench/bench-results.md
#   make docs   regenerate the pictures in docs/

RUN_PACKAGES  := cmake ninja-build g++ libsfml-dev libx11-dev libgl1-mesa-dri libpng-dev
TEST_PACKAGES := $(RUN_PACKAGES) clang libclang-rt-14-dev libgtest-dev xvfb
BENCH_PACKAGES := $(TEST_PACKAGES) libbenchmark-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Installs the listed packages that are missing; updates the package lists
# once, and only when something is missing.
define install_missing
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi
endef

FUZZ_SECONDS ?= 600
SOAK_SECONDS ?= 600
FUZZER := ./build/fuzz/tests/fuzz_renderer
# New inputs go to build/; the seed corpus in the repository is only read.
# The fuzzer's progress goes to build/fuzz/log; its summary (or, on a
# failure, the end of the log with the failing input) is shown.
define fuzz_run
	@mkdir -p build/fuzz/found
	@echo "fuzzing for $(1) s (log in build/fuzz/log)"
	@$(FUZZER) -max_total_time=$(1) -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
	  -artifact_prefix=build/fuzz/ build/fuzz/found tests/fuzz/corpus > build/fuzz/log 2>&1 \
	  || { tail -n 40 build/fuzz/log; exit 1; }
	@grep -E '^(#[0-9]+.*(INITED|DONE)|stat::)' build/fuzz/log
endef

.PHONY: run test fuzz soak bench docs deps-run deps-test deps-bench build-release build-test clean

run: build-release
	./build/release/emulator

test: build-test
	ctest --preset test
	$(call fuzz_run,60)
	ctest --preset test-clang

fuzz: build-test
	$(call fuzz_run,$(FUZZ_SECONDS))

soak: build-test
	MONO_SOAK_SECONDS=$(SOAK_SECONDS) ASAN_OPTIONS=detect_leaks=0 \
	  ./build/test/tests/window_tests --gtest_filter='*soak*'

bench: deps-bench
	cmake --preset bench
	cmake --build --preset bench
	cd build/bench && ./bench/renderer_bench $(BENCH_ARGS)

docs: build-test
	ASAN_OPTIONS=detect_leaks=0 ./build/test/tools/screenshot build/test/emulator docs
	./build/test/tools/make_doc_pictures docs

deps-run:
	$(call install_missing,$(RUN_PACKAGES))

deps-test:
	$(call install_missing,$(TEST_PACKAGES))

deps-bench:
	$(call install_missing,$(BENCH_PACKAGES))

build-release: deps-run
	cmake --preset release
	cmake --build --preset release

build-test: deps-test
	cmake --preset test
	cmake --build --preset test
	cmake --preset test-clang
	cmake --build --preset test-clang
	cmake --preset fuzz
	cmake --build --preset fuzz

clean:
	rm -rf build
