# The front door: `make test`, `make run`, `make bench`.
JOBS ?= $(shell nproc)
TEST_DIR := build/test
TSAN_DIR := build/tsan
REL_DIR := build/release
CMAKE_GEN := -G Ninja

.PHONY: all deps test tsan run bench build install uninstall fuzz screenshot clean

all: build

deps:
	@tools/install-deps

# Test build: sanitizers on, every finding fails the run. The tests' temporary files go to a
# folder of the run's own under the build tree, made empty first, so that two runs on one
# machine never meet in /tmp. Ends with the failed test cases
# by name and, for each step, its wall time and the CPU time of everything it ran (the
# budget of a machine with fewer cores). OpenMP's threads sleep as soon as a parallel part
# ends: spinning for the next one took about a third of the CPU time of the kernels' tests,
# whose checks between the parallel parts run on one thread.
TIMED := tools/timed $(TEST_DIR)/Testing/phases.txt
test: deps
	@set -e; mkdir -p $(TEST_DIR)/Testing; rm -f $(TEST_DIR)/Testing/phases.txt; \
	if [ ! -f $(TEST_DIR)/build.ninja ]; then \
	  $(TIMED) configure cmake -S . -B $(TEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCORVAN_SANITIZE=ON -DCORVAN_TESTS=ON; \
	fi; \
	$(TIMED) build cmake --build $(TEST_DIR) -j $(JOBS) || \
	  { tools/timed --report $(TEST_DIR)/Testing/phases.txt "make test"; exit 1; }; \
	rm -f $(TEST_DIR)/Testing/failed-cases.txt; status=0; \
	rm -rf $(TEST_DIR)/Testing/tmp; mkdir -p $(TEST_DIR)/Testing/tmp; \
	TMPDIR=$(abspath $(TEST_DIR))/Testing/tmp \
	OMP_WAIT_POLICY=passive \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	$(TIMED) test ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS) || status=$$?; \
	if [ -s $(TEST_DIR)/Testing/failed-cases.txt ]; then \
	  echo "Failed test cases:"; sed 's/^/  /' $(TEST_DIR)/Testing/failed-cases.txt; \
	fi; \
	tools/timed --report $(TEST_DIR)/Testing/phases.txt "make test"; \
	exit $$status

# The parallel operators' tests under ThreadSanitizer, with clang and LLVM's OpenMP run time
# (GCC's libgomp is not instrumented: its own synchronisation would read as races).
$(TSAN_DIR)/build.ninja: CMakeLists.txt | deps
	CC=clang CXX=clang++ cmake -S . -B $(TSAN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCORVAN_SANITIZE_THREAD=ON -DCORVAN_TESTS=ON

# Archer, LLVM's OpenMP tool for ThreadSanitizer, tells it of the run time's own
# synchronisation; the uninstrumented libraries (the run time itself) are not checked.
ARCHER := $(lastword $(sort $(wildcard /usr/lib/llvm-*/lib/libarcher.so)))
TSAN_RUN := OMP_TOOL_LIBRARIES=$(ARCHER) OMP_WAIT_POLICY=passive \
	TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1:ignore_noninstrumented_modules=1
TSAN_TIMED := tools/timed $(TSAN_DIR)/Testing/phases.txt
tsan: deps $(TSAN_DIR)/build.ninja
	@mkdir -p $(TSAN_DIR)/Testing; rm -f $(TSAN_DIR)/Testing/phases.txt
	$(TSAN_TIMED) build cmake --build $(TSAN_DIR) -j $(JOBS) --target kernel_reduction_tests kernel_modelling_tests kernel_boolean_tests tooling_kernel_tests
	$(TSAN_RUN) $(TSAN_TIMED) test $(TSAN_DIR)/bin/kernel_reduction_tests --gtest_filter='ReduceParallel.*'
	$(TSAN_RUN) $(TSAN_TIMED) test $(TSAN_DIR)/bin/kernel_modelling_tests --gtest_filter='Raycast.*'
	$(TSAN_RUN) $(TSAN_TIMED) test $(TSAN_DIR)/bin/kernel_boolean_tests --gtest_filter='MrtBooleanThreads.*:MrtThreadTeam.*:MStlShellJoiner*:SweepTest.BandsOnThreads*:SweepTest.WalkOnTheTeam*:MrtSweepOrder.LongPointLists*'
	$(TSAN_RUN) $(TSAN_TIMED) test $(TSAN_DIR)/bin/tooling_kernel_tests --gtest_filter='ContourFiller.*'
	@tools/timed --report $(TSAN_DIR)/Testing/phases.txt "make tsan"

$(REL_DIR)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(REL_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DCORVAN_TESTS=OFF -DCORVAN_BENCH=ON

build: deps $(REL_DIR)/build.ninja
	cmake --build $(REL_DIR) -j $(JOBS)

# The program's main job, headless, with everything it writes under build/run/:
# `make run` imports a generated part, `make run FILE=some.stl` the user's file. The name
# reaches the script through the environment, never as shell text, so that blanks and
# shell characters in it stay what they are.
run: deps $(REL_DIR)/build.ninja
	cmake --build $(REL_DIR) -j $(JOBS) --target Corvan
	tools/run-corvan $(REL_DIR)/bin/Corvan build/run "$$FILE"

# The release build under PREFIX (and DESTDIR, for packaging): the program and what it reads in
# $(PREFIX)/lib/corvan, the launcher `corvan` in $(PREFIX)/bin, the desktop entry and icon in
# $(PREFIX)/share with the project MIME type and thumbnailer entry. `make uninstall` removes
# what the last install wrote.
PREFIX ?= /usr/local
install: build
	cmake --install $(REL_DIR) --prefix "$(PREFIX)"

uninstall:
	tools/uninstall-corvan $(REL_DIR)/install_manifest.txt

bench: build
	@set -e; for b in $(REL_DIR)/bin/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; "$$b" $(BENCH_ARGS); \
	done

# Fuzzes the readers of untrusted files for a bounded time (FUZZ_SECONDS per target).
fuzz: deps
	@command -v clang++ >/dev/null 2>&1 && dpkg-query -W -f='$${Status}' libomp-dev 2>/dev/null | grep -q 'ok installed' || \
	  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libomp-dev; }
	JOBS=$(JOBS) fuzz/run

# The README's picture of the main window, taken as journey a sees it: the test build's
# program on a private Xvfb with the cube imported, the screen at the start of its last step
# (exit without saving) written to docs/main-window.png. Fails, leaving the picture as it
# was, when the journey does not get there.
SHOT_ROOT := $(CURDIR)/$(TEST_DIR)/screenshot
screenshot: deps
	@set -e; \
	if [ ! -f $(TEST_DIR)/build.ninja ]; then \
	  cmake -S . -B $(TEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCORVAN_SANITIZE=ON -DCORVAN_TESTS=ON; \
	fi; \
	cmake --build $(TEST_DIR) -j $(JOBS) --target program_journeys_tests; \
	rm -rf "$(SHOT_ROOT)"; \
	CORVAN_JOURNEY_SHOTS=all CORVAN_JOURNEY_ROOT="$(SHOT_ROOT)" ASAN_OPTIONS=detect_leaks=0 \
	  $(TEST_DIR)/bin/program_journeys_tests --gtest_filter=Journeys.a_import \
	  >"$(SHOT_ROOT).log" 2>&1 || { cat "$(SHOT_ROOT).log"; echo "screenshot: journey a failed"; exit 1; }; \
	if grep -q '\[  SKIPPED \]' "$(SHOT_ROOT).log"; then cat "$(SHOT_ROOT).log"; \
	  echo "screenshot: journey a stopped early"; exit 1; fi; \
	last=$$(ls "$(SHOT_ROOT)"/a/step*-start.png | sort -V | tail -n 1); \
	cp "$$last" docs/main-window.png; \
	echo "docs/main-window.png: the screen at $${last#$(CURDIR)/}"

clean:
	rm -rf build
