# Entry points. Each target installs what it needs from Debian's packages
# first (with sudo when not root), so a fresh machine needs only make and
# apt-get.
#
#   make run    build the preview, mono-preview, and open its window
#   make test   build with warnings as errors and sanitizers (g++, clang++ and 32-bit g++),
#               run every test, fuzz the renderer for a minute, soak the preview for 30 s,
#               and compare the frames of the emulated Cortex-M4F and M0+ with the host's
#   make fuzz   fuzz the renderer for FUZZ_SECONDS (default 600), or FUZZ_RUNS executions,
#               in FUZZ_JOBS parallel processes (default 1)
#   make soak   soak the preview for SOAK_SECONDS (default 600)
#   make bench  run the benchmarks at -O2 and at the release flags, and the sizes of converted
#               X11 fonts; tables in build/bench-results.md
#   make worst-cases  search each operation's slowest arguments for WORST_SECONDS each
#               (default 5); the table lands in build/bench/worst-cases.md
#   make docs   regenerate the pictures in docs/
#   make format format every C++ source with clang-format (make test fails on one it would change)
#   make bench-device  flash, stack and instruction counts on emulated Cortex-M4F and M0+
#   make packages  the renderer as an Arduino library, a PlatformIO library and an ESP-IDF
#               component: build/packages/MonoPreview and build/packages/MonoPreview-<version>.zip

RUN_PACKAGES  := cmake ninja-build g++ libsfml-dev libx11-dev libgl1-mesa-dri libpng-dev libgif-dev \
                 libfreetype-dev
DEVICE_PACKAGES := cmake ninja-build g++ gcc-arm-none-eabi libnewlib-arm-none-eabi \
                   libstdc++-arm-none-eabi-newlib qemu-system-arm
# The converter's tests read a TrueType font of fonts-dejavu-core and make
# PCF fonts with xfonts-utils' bdftopcf; the benchmarks' font size report
# converts X11 fonts of xfonts-75dpi and xfonts-base.
TEST_PACKAGES := $(RUN_PACKAGES) clang libclang-rt-14-dev libgtest-dev googletest xvfb \
                 g++-multilib gdb clang-format fonts-dejavu-core xfonts-utils $(DEVICE_PACKAGES)
BENCH_PACKAGES := $(TEST_PACKAGES) libbenchmark-dev xfonts-75dpi xfonts-base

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

# make fuzz runs FUZZ_JOBS processes in parallel (libFuzzer's -jobs, one job
# per process, sharing the corpus) and stops after FUZZ_RUNS executions in
# all when that is given, else after FUZZ_SECONDS (with FUZZ_RUNS given,
# FUZZ_SECONDS is no limit unless set).
FUZZ_RUNS ?=
FUZZ_JOBS ?= 1
FUZZ_SECONDS ?= $(if $(FUZZ_RUNS),0,600)
SOAK_SECONDS ?= 600
FUZZ_DIR := $(CURDIR)/build/fuzz
# New inputs go to build/fuzz/found; the seed corpus in the repository is
# only read. The fuzzer's progress goes to build/fuzz/log (and fuzz-N.log,
# one per process); the summary (or, on a failure, the end of the logs with
# the failing input) is shown.
# $(1) seconds (0: no limit), $(2) processes, $(3) executions in all (empty: no limit).
define fuzz_run
	@mkdir -p $(FUZZ_DIR)/found
	@rm -f $(FUZZ_DIR)/fuzz-*.log
	@echo "fuzzing: $(2) process(es), $(if $(filter 0,$(1)),no time limit,$(1) s)$(if $(3),$(comma) $(3) executions) (log in build/fuzz/)"
	@cd $(FUZZ_DIR) && ./tests/fuzz_renderer -max_total_time=$(1) \
	  $(if $(filter-out 1,$(2)),-jobs=$(2) -workers=$(2)) $(if $(3),-runs=$$(( ($(3) + $(2) - 1) / $(2) ))) \
	  -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/ \
	  found $(CURDIR)/tests/fuzz/corpus > log 2>&1 \
	  || { tail -n 40 log fuzz-*.log 2>/dev/null; exit 1; }
	@cd $(FUZZ_DIR) && cat $(if $(filter-out 1,$(2)),fuzz-*.log,log) | awk \
	  '/^stat::number_of_executed_units/ { runs += $$2 } \
	   /^stat::average_exec_per_sec/ { rate += $$2; n++ } \
	   /DONE/ { for (i = 1; i < NF; i++) if ($$i == "cov:" && $$(i + 1) > cov) cov = $$(i + 1) } \
	   END { printf "executions: %d, %d per second in %d process(es), coverage: %d edges\n", runs, rate, n, cov }'
endef
comma := ,

.PHONY: run test test-device fuzz soak bench bench-device worst-cases docs format packages deps-run \
        deps-test deps-bench deps-device build-release build-test clean

run: build-release
	./build/release/mono-preview

test: build-test
	ctest --preset test
	$(call fuzz_run,60,1,)
	ctest --preset test-clang
	ctest --preset test-m32
	ctest --preset test-size
	$(MAKE) test-device

# Both cores on the emulated boards: the device's frames against the host's.
test-device: deps-device
	cd device && cmake --workflow --preset m4f
	cd device && cmake --workflow --preset m0plus

fuzz: build-test
	$(call fuzz_run,$(FUZZ_SECONDS),$(FUZZ_JOBS),$(FUZZ_RUNS))

soak: build-test
	MONO_SOAK_SECONDS=$(SOAK_SECONDS) ASAN_OPTIONS=detect_leaks=0 \
	  ./build/test/tests/window_tests --gtest_filter='*soak*'

# The same benchmarks at -O2 and at the release build's flags, one after the
# other; each run's table lands beside its binary, both in build/bench-results.md.
bench: deps-bench
	cmake --preset bench
	cmake --build --preset bench
	cmake --preset bench-release
	cmake --build --preset bench-release
	cd build/bench && ./bench/renderer_bench $(BENCH_ARGS)
	cd build/bench-release && ./bench/renderer_bench $(BENCH_ARGS)
	cmake --build --preset bench --target font_sizes > /dev/null
	cat build/bench/bench-results.md build/bench-release/bench-results.md \
	  build/bench/bench/font-sizes/font-sizes.md > build/bench-results.md
	@echo; echo "== -O2"; cat build/bench/bench-results.md; echo; echo "== release flags"; \
	  cat build/bench-release/bench-results.md; echo; cat build/bench/bench/font-sizes/font-sizes.md

# Flash, stack and instruction counts of both cores; the table also lands in
# build/device-bench.md.
bench-device: deps-device
	cd device && cmake --preset m4f && cmake --build --preset m4f --target device_bench
	cd device && cmake --preset m0plus && cmake --build --preset m0plus --target device_bench
	device/bench/report.sh build

WORST_SECONDS ?= 5
worst-cases: deps-bench
	cmake --preset bench
	cmake --build --preset bench
	./build/bench/bench/worst_search --seconds=$(WORST_SECONDS) --out=build/bench/worst-cases.md

docs: build-test
	ASAN_OPTIONS=detect_leaks=0 ./build/test/tools/screenshot build/test/mono-preview docs
	./build/test/tools/make_doc_pictures docs
	ASAN_OPTIONS=detect_leaks=0 ./build/test/mono-preview --headless --ticks 16 --record docs/emulator-cycle.gif

# One folder that each of those tools takes as it is (docs/device.md).
packages: deps-run
	cmake --preset release -DMONO_PACKAGE_DIR=$(CURDIR)/build/packages
	cmake --build --preset release --target packages

format:
	$(call install_missing,clang-format)
	cmake -DSOURCE_DIR=$(CURDIR) -DCLANG_FORMAT=clang-format -DFIX=ON -P cmake/check_format.cmake

deps-run:
	$(call install_missing,$(RUN_PACKAGES))

deps-test:
	$(call install_missing,$(TEST_PACKAGES))

deps-bench:
	$(call install_missing,$(BENCH_PACKAGES))

deps-device:
	$(call install_missing,$(DEVICE_PACKAGES))

build-release: deps-run
	cmake --preset release
	cmake --build --preset release

build-test: deps-test
	cmake --preset test
	cmake --build --preset test
	cmake --preset test-clang
	cmake --build --preset test-clang
	cmake --preset test-m32
	cmake --build --preset test-m32
	cmake --preset test-size
	cmake --build --preset test-size
	cmake --preset fuzz
	cmake --build --preset fuzz

clean:
	rm -rf build
