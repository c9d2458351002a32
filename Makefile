# Thin wrapper over CMake. `make run` and `make test` install what a fresh
# Debian 12 machine lacks, build, and run.
BUILD ?= build
JOBS ?= $(shell nproc)
PACKAGES = cmake g++ make pkg-config libpng-dev libgif-dev nlohmann-json3-dev libgtest-dev \
           libbenchmark-dev libsdl2-dev
TEST_PACKAGES = xvfb xauth xdotool imagemagick tmux $(WEB_PACKAGES) chromium \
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

SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all build run test deps test-deps clean assets web test-sanitize fuzz package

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

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The demo runs in the folder of the shipped texture maps. Only the program
# is built, and the build shows what it compiles and any error, without
# make's lines for every folder it enters.
run: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	+@MAKEFLAGS="--no-print-directory $$MAKEFLAGS" cmake --build $(BUILD) $(if $(findstring jobserver,$(MAKEFLAGS)),,-j $(JOBS)) --target orbeline
	@cd assets && ../$(BUILD)/orbeline $(ARGS)

test: test-deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-sanitize
	@$(MAKE) --no-print-directory fuzz

test-sanitize: test-deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Release -DORBELINE_SANITIZE=ON >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS) -E '^web_'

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
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target orbeline-maps
	$(BUILD)/tools/orbeline-maps assets

# The page in $(WEB_BUILD)/site: index.html, orbeline.js and the texture maps,
# for any static file server (cd $(WEB_BUILD)/site && python3 -m http.server).
web:
	@$(MAKE) --no-print-directory deps EXTRA="$(WEB_PACKAGES)"
	JOBS=$(JOBS) sh web/build.sh $(WEB_BUILD)
	@echo "The page is in $(WEB_BUILD)/site: cd $(WEB_BUILD)/site && python3 -m http.server 8000"

clean:
	rm -rf $(BUILD) $(WEB_BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
