# Entry points. Each target installs what it needs from Debian's packages
# first (with sudo when not root), so a fresh machine needs only make and
# apt-get.
#
#   make run    build the emulator and open its window
#   make test   build with warnings as errors and sanitizers (g++ and clang++), run every test
#   make bench  run the benchmarks; the table of results lands in build/bench/bench-results.md
#   make docs   regenerate the pictures in docs/

RUN_PACKAGES  := cmake ninja-build g++ libsfml-dev libx11-dev libgl1-mesa-dri
TEST_PACKAGES := $(RUN_PACKAGES) clang libclang-rt-14-dev libgtest-dev libpng-dev xvfb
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

.PHONY: run test bench docs deps-run deps-test deps-bench build-release build-test clean

run: build-release
	./build/release/emulator

test: build-test
	ctest --preset test
	ctest --preset test-clang

bench: deps-bench
	cmake --preset bench
	cmake --build --preset bench
	cd build/bench && ./bench/renderer_bench $(BENCH_ARGS)

docs: build-test
	ASAN_OPTIONS=detect_leaks=0 ./build/test/tools/screenshot build/test/emulator docs
	./build/test/tools/make_demo_scene docs/demo-scene.png
	./build/test/tools/make_font_specimen docs/fonts.png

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

clean:
	rm -rf build
