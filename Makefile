# The two commands of the README: `make run` and `make test`.
# Both install missing system packages first (scripts/install-deps is quiet when all is there).
PRESET ?= default
BUILD  := build/$(PRESET)
ARGS   ?=

.PHONY: all deps configure build run test test-asan asan bench fuzz font clean web serve test-web fresh-check \
        cross cross-check package

all: build

deps:
	@./scripts/install-deps

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	@./$(BUILD)/quorvane $(ARGS)

# The default suite ends with the web page's tests (their own build, after the native suite).
test: build
	@ctest --preset $(PRESET)
	@if [ "$(PRESET)" = default ]; then $(MAKE) --no-print-directory test-web; fi

asan:
	@$(MAKE) --no-print-directory PRESET=asan test

bench: build
	@./$(BUILD)/quorvane bench $(ARGS)

fuzz:
	@QUORVANE_FUZZ_DEPS=1 ./scripts/install-deps
	@./fuzz/campaign $(ARGS)

# Remakes the handheld's fonts (device/Windows/Fonts) from the installed DejaVu Sans.
font: configure
	@cmake --build $(BUILD) --target font

# The web page (WebAssembly, Debian's emscripten): build/web is the whole site.
web:
	@./scripts/install-deps --web
	@[ -f build/web-build/build.ninja ] || cmake --preset web >/dev/null
	@cmake --build build/web-build

serve: web
	@python3 web/serve.py build/web $(ARGS)

# The page's tests compare it with the native program, so both are built.
test-web: web build
	@ctest --preset web

# ARM builds: one per toolchain file cmake/cross-ARCH.cmake (Debian's cross compilers and multiarch
# libraries; qemu-user runs the results here). ARCH names one; anything else stops make with one line.
CROSS_ARCHES := $(patsubst cmake/cross-%.cmake,%,$(wildcard cmake/cross-*.cmake))
cross_arch = $(if $(and $(filter 1,$(words $(ARCH))),$(filter $(CROSS_ARCHES),$(ARCH))),$(ARCH),$(error \
  make $(1): $(if $(ARCH),ARCH=$(ARCH) is not a known architecture,needs ARCH=NAME) (known: $(CROSS_ARCHES))))

# The program and its unit tests for ARCH in build/cross-ARCH.
cross:
	@./scripts/install-deps --cross $(call cross_arch,cross)
	@[ -f build/cross-$(ARCH)/build.ninja ] || cmake --preset cross-$(ARCH) >/dev/null
	@cmake --build build/cross-$(ARCH)

# Builds for ARCH, runs its unit tests under qemu-user and compares every frame with the native build's.
cross-check:
	@./scripts/cross-check $(call cross_arch,cross-check)

# A .deb of the program in build/packages/: this machine's architecture, or ARCH's (make package ARCH=arm64).
package:
	@$(MAKE) --no-print-directory $(if $(ARCH),cross ARCH=$(call cross_arch,package),build)
	@mkdir -p build/packages && cd $(if $(ARCH),build/cross-$(ARCH),$(BUILD)) && \
	  { cpack -B $(CURDIR)/build/packages >$(CURDIR)/build/packages/cpack.log 2>&1 || \
	    { tail -n 20 $(CURDIR)/build/packages/cpack.log >&2; exit 1; }; }
	@ls build/packages/quorvane_*_$(or $(ARCH),$$(dpkg --print-architecture)).deb | \
	  while read -r deb; do echo "$$deb ($$(stat -c %s "$$deb") bytes)"; done

# `make test` and `make run` on a fresh minimal Debian root (needs root and the Debian mirror).
fresh-check:
	@./scripts/fresh-check

clean:
	rm -rf build
