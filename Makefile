# The two commands of the README: `make run` and `make test`.
# Both install missing system packages first (scripts/install-deps is quiet when all is there).
PRESET ?= default
BUILD  := build/$(PRESET)
ARGS   ?=

.PHONY: all deps configure build run test test-asan asan bench fuzz font clean

all: build

deps:
	@./scripts/install-deps

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	@./$(BUILD)/quorvane $(ARGS)

test: build
	@ctest --preset $(PRESET)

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

clean:
	rm -rf build
