# Quick start: `make run` (set up, build, run the self-check) and
# `make check` (set up, build, run every test).
BUILD      ?= build
BUILD_TYPE ?= Release
WERROR     ?= OFF
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all setup configure build run check check-unit clean package check-package

# `make check` runs each step in turn; further steps (sanitizer builds,
# fuzzing, packaging) append themselves here.
CHECK_STEPS := check-unit
CHECK_STEPS += check-package

all: build

setup:
	@tools/setup-debian

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DVELMORAN_WERROR=$(WERROR) $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/TEST
	LD_LIBRARY_PATH=$(abspath $(BUILD))/lib REGINA_ADDON_DIR=$(abspath $(BUILD))/lib \
	    regina examples/demo.rexx

# Expanded once the whole Makefile is read, so a step may append itself
# to CHECK_STEPS anywhere in it.
.SECONDEXPANSION:
check: $$(CHECK_STEPS)

check-unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Sanitizer builds, each in a folder of its own. Any report fails the step:
# the code is built with -fno-sanitize-recover=all, and ThreadSanitizer
# ends with a non-zero status after a report. TEST's tests preload a fault
# shim ahead of the runtime, hence verify_asan_link_order=0.
SANITIZER_ENV := \
    ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# Left out under AddressSanitizer: the valgrind runs (label memcheck);
# library_exports, which checks the release library's run-time needs, which
# the sanitizer runtime changes; rexx_trace, whose parent Regina (which never
# loads KAPRIL) trips a memcpy overlap inside Regina itself when it reads a
# child's output twice with `address system ... with output stem`. The
# trace code itself runs under AddressSanitizer in the fuzz_rexx target.
ASAN_SKIP := ^(library_exports|rexx_trace)$$

CHECK_STEPS += check-asan check-tsan
.PHONY: check-asan check-tsan

check-asan: setup
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DVELMORAN_WERROR=$(WERROR) -DVELMORAN_SANITIZE=address,undefined \
	    $(CMAKE_ARGS)
	cmake --build $(BUILD)-asan -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(BUILD)-asan --output-on-failure \
	    -j $(JOBS) -LE memcheck -E '$(ASAN_SKIP)'

# The concurrency test once more under ThreadSanitizer.
check-tsan: setup
	cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DVELMORAN_WERROR=$(WERROR) -DVELMORAN_SANITIZE=thread $(CMAKE_ARGS)
	cmake --build $(BUILD)-tsan -j $(JOBS) --target concurrency_tests
	$(SANITIZER_ENV) ctest --test-dir $(BUILD)-tsan --output-on-failure \
	    --no-tests=error -R '^Concurrency\.'

# Fuzzing: every fuzz/ target built with clang's libFuzzer, AddressSanitizer
# and UBSan, and run for FUZZ_SECONDS from its committed corpus (fuzz/run).
FUZZ_SECONDS ?= 60
CHECK_STEPS += check-fuzz
.PHONY: check-fuzz

check-fuzz: setup
	cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DVELMORAN_WERROR=$(WERROR) \
	    -DVELMORAN_SANITIZE=address,undefined,fuzzer-no-link $(CMAKE_ARGS)
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzzers
	fuzz/run $(BUILD)-fuzz $(FUZZ_SECONDS)

# `make clean` removes the sanitizer and fuzzing builds too (findings in
# fuzz/artifacts/ stay).
clean: clean-checks
.PHONY: clean-checks
clean-checks:
	rm -rf $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz

# The portable kernel alone: the library without its AVX2 kernels
# (VELMORAN_SIMD=OFF) and the tests once more against it.
CHECK_STEPS += check-portable
.PHONY: check-portable

check-portable: setup
	cmake -S . -B $(BUILD)-portable -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DVELMORAN_WERROR=$(WERROR) -DVELMORAN_SIMD=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD)-portable -j $(JOBS)
	ctest --test-dir $(BUILD)-portable --output-on-failure -j $(JOBS) \
	    -LE memcheck

# The Debian packages (libvelmoran1, libvelmoran-dev, gost94sum,
# regina-kapril and their -dbgsym), built by dpkg-buildpackage from debian/
# and written into $(BUILD).
package: setup
	tools/build-packages $(BUILD) $(JOBS)

# Build the packages, check them unpacked and with lintian (and, on CI,
# installed with apt-get).
check-package: package
	tools/check-package $(BUILD)

clean:
	rm -rf $(BUILD)
