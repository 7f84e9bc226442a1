# `make run` sets up, builds and runs the self-check; `make test` builds and
# runs the main build's tests but the slow memcheck ones; `make check` runs
# every step below. Each build lives in a folder of its own: $(BUILD) for the
# main build, $(BUILD)-asan, -tsan, -fuzz and -portable for the others.
BUILD        ?= build
BUILD_TYPE   ?= Release
WERROR       ?= OFF
JOBS         ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS   ?=
FUZZ_SECONDS ?= 60

.PHONY: all setup configure build run test package clean check check-unit \
        check-asan check-tsan check-fuzz check-portable check-package \
        check-format

all: build

check: check-unit check-asan check-tsan check-fuzz check-portable check-package check-format

# Installs the Debian packages of scripts/debian-packages that are missing.
setup:
	@scripts/setup-debian

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DVELMORAN_WERROR=$(WERROR) $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/TEST
	LD_LIBRARY_PATH=$(abspath $(BUILD))/lib REGINA_ADDON_DIR=$(abspath $(BUILD))/lib \
	    regina examples/demo.rexx

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE memcheck

# Every test of the main build, the valgrind runs (label memcheck) included.
check-unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Sanitizer builds. Any report fails the step: the code is built with
# -fno-sanitize-recover=all, and ThreadSanitizer ends with a non-zero status
# after a report. The self-check's tests preload a fault shim ahead of the
# runtime, hence verify_asan_link_order=0.
SANITIZER_ENV := \
    ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

# Left out under AddressSanitizer: the valgrind runs; cipher.exports, which
# checks the release library's run-time needs, which the sanitizer runtime
# changes; rexx.trace, whose parent Regina (which never loads KAPRIL) trips
# a memcpy overlap inside Regina itself when it reads a child's output twice
# with `address system ... with output stem`. The trace code itself runs
# under AddressSanitizer in the fuzz_rexx target.
ASAN_SKIP := ^(cipher\.exports|rexx\.trace)$$

check-asan: setup
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DVELMORAN_WERROR=$(WERROR) -DVELMORAN_SANITIZE=address,undefined \
	    $(CMAKE_ARGS)
	cmake --build $(BUILD)-asan -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(BUILD)-asan --output-on-failure \
	    -j $(JOBS) -LE memcheck -E '$(ASAN_SKIP)'

# The concurrency tests once more under ThreadSanitizer.
check-tsan: setup
	cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DVELMORAN_WERROR=$(WERROR) -DVELMORAN_SANITIZE=thread $(CMAKE_ARGS)
	cmake --build $(BUILD)-tsan -j $(JOBS) --target concurrency_tests
	$(SANITIZER_ENV) ctest --test-dir $(BUILD)-tsan --output-on-failure \
	    --no-tests=error -R '^concurrency\.'

# Every fuzz/ target built with clang's libFuzzer, AddressSanitizer and
# UBSan, and run for FUZZ_SECONDS from its committed corpus (fuzz/run).
check-fuzz: setup
	cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DVELMORAN_WERROR=$(WERROR) \
	    -DVELMORAN_SANITIZE=address,undefined,fuzzer-no-link $(CMAKE_ARGS)
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzzers
	fuzz/run $(BUILD)-fuzz $(FUZZ_SECONDS)

# The portable kernel alone: the library without its AVX2 kernels, and the
# tests once more against it.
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
	scripts/build-packages $(BUILD) $(JOBS)

# Build the packages, check them unpacked and with lintian (and, on CI,
# installed with apt-get).
check-package: package
	scripts/check-package $(BUILD)

# Every tracked C and C++ source as .clang-format has it.
check-format: setup
	git ls-files -z '*.c' '*.h' '*.cpp' '*.hpp' | \
	    xargs -0 clang-format --dry-run --Werror

# Findings of the fuzzers in fuzz/artifacts/ stay.
clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz $(BUILD)-portable
