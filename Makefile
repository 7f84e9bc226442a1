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
	LD_LIBRARY_PATH=$(abspath $(BUILD))/lib regina examples/demo.rexx

# Expanded once the whole Makefile is read, so a step may append itself
# to CHECK_STEPS anywhere in it.
.SECONDEXPANSION:
check: $$(CHECK_STEPS)

check-unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The Debian package velmoran_<version>_<arch>.deb, written into $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

# Build the package, then smoke-test it unpacked (and, on CI, installed).
check-package: package
	tools/check-package $(BUILD)

clean:
	rm -rf $(BUILD)
