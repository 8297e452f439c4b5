# make test: install what is missing, build, run every test (plain and sanitized builds).
# make demo: install what is missing, build, run the bundled demo.
JOBS ?= $(shell nproc)

.PHONY: all deps build build-san test demo bench clean

all: build

deps:
	./scripts/install-deps

# A new build folder is made for Ninja, which starts a program's sources before the libraries it
# links are done and spends no time walking nested makes; a folder that exists keeps its generator.
generator = $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja)

build: deps
	cmake -S . -B build $(call generator,build) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

build-san: deps
	cmake -S . -B build-san $(call generator,build-san) -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON
	cmake --build build-san -j $(JOBS)

# Both builds' tests run even when the first has a failure, so that one never hides the other's;
# the target fails at the end if either did.
test: build build-san
	@plain=0; sanitized=0; \
	(cd build && ctest -j $(JOBS) --timeout 1200 --output-on-failure) || plain=1; \
	(cd build-san && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest -j $(JOBS) --timeout 1200 --output-on-failure) || sanitized=1; \
	if [ $$plain != 0 ]; then echo "make test: the plain build has failing tests (listed above)"; fi; \
	if [ $$sanitized != 0 ]; then echo "make test: the sanitized build has failing tests (listed above)"; fi; \
	[ $$plain = 0 ] && [ $$sanitized = 0 ]

# The demo's build leaves out make's directory lines so that the sessions are what one reads; the
# build's progress and any compile error still show.
demo:
	@$(MAKE) --no-print-directory build
	./scripts/demo build

clean:
	rm -rf build build-san

# Benchmarks (not part of make test): image open and read, symbol-layer field lookups, the
# console host's target read paths against plain read and loopback loops, the 64-bit-target
# typed walk against the 32-bit raw walk of the same records, locally and over an observer link.
bench: build
	cmake --build build --target bench_jtrace bench_symbols bench_trelvo bench_walks
