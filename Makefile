# The two everyday commands: `make run` builds and starts Kestrov, `make test`
# builds it and runs the whole test suite headless. Both install missing Debian
# packages first when run as root.

BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
# Seconds that `make fuzz` gives each fuzz target.
FUZZ_SECONDS ?= 180
# Seconds of random user actions that `make chaos` drives the window with; SEED= picks the first
# sequence's seed (otherwise the clock does).
SECONDS ?= 60
SEED ?=
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# The file `make run` opens: `make run FILE=` starts empty, `make run FILE=path/to/table.tsv`
# with a file of your own.
EXAMPLE    := examples/weather_stations.txt
FILE       ?= $(EXAMPLE)
# Columns and view for the file: the example opens as a full plot; empty for a file of your own
# (`make run FILE=data.tsv CHOICES="--x 1 --y 2 --z 3"`).
CHOICES    ?= $(if $(filter $(EXAMPLE),$(FILE)),--x mean_temp_C --y rain_mm --z sunshine_h --color altitude_m --size wind_km/h)
# Where `make install` puts the program, its menu entry and its file types.
PREFIX     ?= /usr/local

.PHONY: all build run install test test-asan chaos bench fuzz format clean deps

all: build

deps:
	@scripts/deps.sh build

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

run:
	@scripts/deps.sh run
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	    echo "No display available: Kestrov is a desktop program and needs an X11 or Wayland session."; \
	    echo "Start it from a graphical desktop, or under a virtual one with: xvfb-run -a make run"; \
	    exit 1; \
	fi
	$(MAKE) --no-print-directory build
	./$(BUILD)/kestrov $(if $(FILE),$(CHOICES) "$(FILE)")

install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer, leak detection
# on (tests/lsan.supp holds the few leaks of system libraries that are not ours to mend).
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKESTROV_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# The seeded chaos test of the real window (fuzz/chaos_window.cpp) under AddressSanitizer and
# UndefinedBehaviorSanitizer: random user actions with checks after each; a failing sequence is
# shrunk and printed with its seed and the line that replays it.
chaos: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKESTROV_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target kestrov_chaos
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ./tests/kestrov_chaos --seconds $(SECONDS) $(if $(SEED),--seed $(SEED))

# Optimised benchmark programs; each prints its own figures.
bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DKESTROV_BUILD_TESTS=OFF -DKESTROV_BUILD_BENCH=ON $(CMAKE_ARGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	    echo "== $$b"; QT_QPA_PLATFORM=offscreen $$b || exit 1; done

# The libFuzzer targets in fuzz/ (clang, ASan and UBSan), each run for FUZZ_SECONDS on its
# seed corpus and dictionary; fails when one of them finds a fault.
fuzz:
	@scripts/deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
	    -DKESTROV_BUILD_TESTS=OFF -DKESTROV_BUILD_FUZZ=ON $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
