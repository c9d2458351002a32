# Thin wrapper over CMake. `make run` and `make test` install what a fresh
# Debian 12 machine lacks, build, and run.
BUILD ?= build
JOBS ?= $(shell nproc)
PACKAGES = cmake g++ make pkg-config libpng-dev libgif-dev nlohmann-json3-dev libgtest-dev \
           libbenchmark-dev libsdl2-dev libx11-dev
TEST_PACKAGES = xvfb xauth xdotool imagemagick tmux x11-utils xscreensaver $(WEB_PACKAGES) chromium \
                clang-14 libclang-rt-14-dev \
                $(PACKAGE_PACKAGES) lintian desktop-file-utils appstream man-db
# The Debian package: CPack's dpkg-shlibdeps (dpkg-dev) reads the programs'
# library needs, recognised with file.
PACKAGE_PACKAGES = dpkg-dev file
# The web build: Debian's emscripten (it brings Node.js); npm for the browser
# test's packages where Node.js came without it.
WEB_BUILD ?= build-web
WEB_PACKAGES = emscripten $(if $(shell command -v npm 2>/dev/null),,npm)

# The suite again under AddressSanitizer and UndefinedBehaviorSanitizer (but
# for the tests of the WebAssembly build, which the sanitizers do not reach),
# and every fuzz target for FUZZ_SECONDS (fuzz/run.sh).
SANITIZE_BUILD ?= $(BUILD)-asan
FUZZ_BUILD ?= $(BUILD)-fuzz
FUZZ_SECONDS ?= 60

# The 64-bit ARM build (no window), cross-compiled with Debian's toolchain
# and arm64 multiarch libraries, tested under qemu-aarch64: the suite, and
# its pictures against the x86-64 program's. Left out under the emulator:
# the terminal (tmux) and browser tests, which test no arithmetic (and the
# window, which is not built), and the runs under address-space limits,
# which qemu's code buffer alone exceeds. The renderer against the plain
# one runs 24 pictures a seed there instead of 220, a frame's scene file is
# re-rendered for 8 frames instead of 40, and the time model's
# table, which no CPU changes, is recounted only natively. Against the
# x86-64 program: its pictures of the demo's scenes, and 300 generated edge
# scenes (tests/edge_scenes.h), their exit statuses and messages too.
HOST_ARCH := $(shell dpkg --print-architecture 2>/dev/null)
ARM64_BUILD ?= $(BUILD)-arm64
ARM64_PACKAGES = g++-aarch64-linux-gnu qemu-user libpng-dev:arm64 libgif-dev:arm64 zlib1g-dev:arm64 libgtest-dev:arm64
ARM64_LEFT_OUT = ^web_|^Terminal\.|^TerminalErrors\.|^TextureCommand\.TooLargeForTheMemoryThereIs$$|^CommandLine\.TooLittleMemory$$|^EventTable\.|$(ARM64_NO_OWN_PATH)
# Under the emulator the program's own path (/proc/self/exe) is the
# emulator's, so the installed-data folder and the package are not tried.
ARM64_NO_OWN_PATH = ^Install\.|^debian_package_|^CommandLine\.BadTextureMaps$$

SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all build run test test-steps deps test-deps clean assets web test-sanitize fuzz package test-arm64

all: build

deps:
	@missing=$$(for p in $(PACKAGES) $(EXTRA); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

test-deps:
	@$(MAKE) --no-print-directory deps EXTRA="$(TEST_PACKAGES)"

# The builds are the presets of CMakePresets.json: release for the program,
# ci (release, warnings as errors) for the tests, sanitize, fuzz, arm64 (the
# cross build, warnings as errors) and web.
PRESET ?= release

build: deps
	cmake --preset $(PRESET) -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The demo runs in the folder of the shipped texture maps. Only the program
# is built, and the build shows what it compiles and any error, without
# make's lines for every folder it enters.
run: deps
	@cmake --preset release -B $(BUILD) >/dev/null
	+@MAKEFLAGS="--no-print-directory $$MAKEFLAGS" cmake --build $(BUILD) $(if $(findstring jobserver,$(MAKEFLAGS)),,-j $(JOBS)) --target orbeline
	@cd assets && ../$(BUILD)/orbeline $(ARGS)

# Every step in turn, stopping at the first that fails; then one line that
# sums up what ran (tools/test_summary.sh), whether it passed or not. Each
# step's results are cleared first, so the line never counts an older run.
TEST_RESULTS = $(BUILD)/test-results.xml $(SANITIZE_BUILD)/test-results.xml $(ARM64_BUILD)/test-results.xml \
               $(ARM64_BUILD)/pictures.log $(FUZZ_BUILD)/fuzz-runs/summary

test: test-deps
	@rm -f $(TEST_RESULTS)
	@status=0; $(MAKE) --no-print-directory test-steps || status=$$?; \
	  sh tools/test_summary.sh $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(ARM64_BUILD); exit $$status

test-steps:
	@$(MAKE) --no-print-directory build PRESET=ci
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --output-junit $(abspath $(BUILD))/test-results.xml
	@$(MAKE) --no-print-directory test-sanitize
	@$(MAKE) --no-print-directory fuzz
	$(if $(filter arm64,$(HOST_ARCH)),,@$(MAKE) --no-print-directory test-arm64)

test-sanitize: test-deps
	cmake --preset sanitize -B $(SANITIZE_BUILD) >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS) -E '^web_' --output-junit $(abspath $(SANITIZE_BUILD))/test-results.xml

test-arm64: build
	@dpkg --print-foreign-architectures | grep -qx arm64 || $(SUDO) dpkg --add-architecture arm64
	@$(MAKE) --no-print-directory deps EXTRA="$(ARM64_PACKAGES)"
	cmake --preset arm64 -B $(ARM64_BUILD) -DORBELINE_REFERENCE_PROGRAM=$(abspath $(BUILD))/orbeline >/dev/null
	cmake --build $(ARM64_BUILD) -j $(JOBS)
	cd $(ARM64_BUILD) && ORBELINE_FAST_PATH_FRAMES=24 ORBELINE_REPRODUCED_FRAMES=8 ctest --output-on-failure -j $(JOBS) -E '$(ARM64_LEFT_OUT)|_match_reference_build$$' \
	  --output-junit $(abspath $(ARM64_BUILD))/test-results.xml
	@cd $(ARM64_BUILD) && ctest --output-on-failure -V -j $(JOBS) -R '_match_reference_build$$' >pictures.log; \
	  status=$$?; grep -E 'pixels differ' pictures.log | sed 's/^[0-9]*: /arm64 against x86-64: /'; \
	  [ $$status = 0 ] || cat pictures.log; exit $$status

fuzz: test-deps
	bash fuzz/run.sh $(FUZZ_SECONDS) $(FUZZ_BUILD)

# The Debian package $(BUILD)/orbeline_<version>_<arch>.deb, for
# apt-get install ./$(BUILD)/orbeline_<version>_<arch>.deb
package: build
	@$(MAKE) --no-print-directory deps EXTRA="$(PACKAGE_PACKAGES)"
	cmake --build $(BUILD) --target package

# Regenerates the shipped texture maps assets/jupiter2.pcx and assets/earth2.pcx
# (the same bytes on every run; a test checks that the committed files match).
assets: deps
	cmake --preset release -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target orbeline-maps
	$(BUILD)/tools/orbeline-maps assets

# The page in $(WEB_BUILD)/site: index.html, page.js, isolate.js, the programs
# (orbeline.js, orbeline-threads.js and its worker) and the texture maps,
# for any static file server (cd $(WEB_BUILD)/site && python3 -m http.server).
web:
	@$(MAKE) --no-print-directory deps EXTRA="$(WEB_PACKAGES)"
	JOBS=$(JOBS) sh web/build.sh $(WEB_BUILD)
	@echo "The page is in $(WEB_BUILD)/site: cd $(WEB_BUILD)/site && python3 -m http.server --bind 127.0.0.1 8000, then open http://localhost:8000/"

clean:
	rm -rf $(BUILD) $(WEB_BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(ARM64_BUILD)
