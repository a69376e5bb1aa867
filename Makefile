# The two commands of the README: `make run` and `make test`.
# Both install missing system packages first (scripts/install-deps is quiet when all is there).
PRESET ?= default
BUILD  := build/$(PRESET)
ARGS   ?=

.PHONY: all deps configure build run test test-asan asan bench fuzz font clean web serve test-web fresh-check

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

test-web: web
	@ctest --preset web

# `make test` and `make run` on a fresh minimal Debian root (needs root and the Debian mirror).
fresh-check:
	@./scripts/fresh-check

clean:
	rm -rf build
