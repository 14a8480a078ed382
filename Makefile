# Kestrove: the two commands every newcomer needs are `make run` and `make test`.
BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
RUN_DIR    := data
CMAKE_GEN  := cmake -S . -DCMAKE_BUILD_TYPE
# Installation: PREFIX is compiled into the engine (its data folder), DESTDIR
# only moves the files for packaging. The layout is cmake/install.cmake's.
PREFIX     ?= /usr/local
DESTDIR    ?=
PREFIX_DIR := $(abspath $(PREFIX))
DEST_DIR   := $(if $(DESTDIR),$(abspath $(DESTDIR)))
# More cache settings for the configure step, e.g. -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE.
CMAKE_ARGS ?=
INSTALLED_FILES := games/kestrove share/games/kestrove/kestrove_openings.txt share/games/kestrove/kestrove.ini \
                   share/man/man6/kestrove.6 share/games/plugins/xboard/kestrove.eng

# Engine-testing frameworks (OpenBench and the like) build with
# `make EXE=PATH [CXX=compiler]`: the release engine alone, in a build folder
# of its own for each compiler, copied to PATH. Without EXE a plain `make`
# builds build/kestrove.
EXE        ?=
EXE_COMPILER := $(if $(filter default,$(origin CXX)),,-DCMAKE_CXX_COMPILER=$(CXX))
EXE_BUILD  ?= build-exe-$(notdir $(if $(filter default,$(origin CXX)),default,$(CXX)))
.DEFAULT_GOAL := $(if $(EXE),exe,build)

# The release archives (cmake/release_archive.cmake): each program static,
# with release flags, in its own folder, packed beside its book and a sample
# kestrove.ini, which it finds there. The Windows one is cross-built with
# MinGW-w64 (Debian's g++-mingw-w64-x86-64-posix), the ARM64 one with
# g++-aarch64-linux-gnu. `make release` gathers them in RELEASE_DIR with
# their checksums. The tablebases are left out of all of them alike: the
# cross toolchains have no Gaviota library.
WINDOWS_BUILD ?= build-windows
# MARCH=x86-64-v3 (or -v2) builds the x86-64 program for that processor
# level, into a folder and an archive named by it (make cpu-levels).
MARCH ?=
LINUX_X86_64_BUILD ?= build-linux-x86_64$(if $(MARCH),-$(patsubst x86-64-%,%,$(MARCH)))
LINUX_AARCH64_BUILD ?= build-linux-aarch64
RELEASE_DIR ?= build-release
ARCHIVE_ARGS := -DCMAKE_BUILD_TYPE=Release -DKESTROVE_TESTS=OFF -DKESTROVE_TABLEBASES=OFF
PORTABLE_ARGS := $(ARCHIVE_ARGS) -DKESTROVE_PORTABLE=ON -DKESTROVE_STATIC=ON
# The archive a build folder packs: its configure step records the name.
archive_of = $(1)/$$(cat $(1)/archive-name)
# Stops with one line when a toolchain is missing: PROGRAM PACKAGE TARGET.
need_program = command -v $(1) >/dev/null || { echo "make $(3): $(1) is missing (Debian's $(2))" >&2; exit 2; }

# The profile-guided build (GCC): instrumented, trained on the bench and perft
# positions, compiled again from the profile; in its own folder. The x86-64
# release archive's program and the Debian package's are built so too (the
# cross-built ones are not: their training would run under an emulator).
PROFILE_BUILD ?= build-profile

.PHONY: help run build configure exe profile-build test bench install deb windows windows-zip linux-x86_64 \
        linux-aarch64 release cpu-levels web web-serve uninstall debug sanitize tsan fuzz fuzz-fast tidy format format-check clean

help: ## List the targets
	@grep -E '^[a-z0-9_-]+:.*## ' $(MAKEFILE_LIST) | sed -E 's/:.*## /\t/' | expand -t 15

CONFIGURE   = $(CMAKE_GEN)=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX_DIR) $(CMAKE_ARGS) -B $(BUILD)

configure:
	@$(CONFIGURE) >/dev/null

build: configure ## Build the engine alone (Release) as build/kestrove: a C++20 compiler and CMake suffice
	@cmake --build $(BUILD) -j $(JOBS) --target kestrove

exe: ## With EXE=PATH [CXX=compiler]: the release engine alone, copied to PATH (a plain `make EXE=PATH` runs it)
	@[ -n "$(EXE)" ] || { echo "make exe: name the program to make, as EXE=PATH" >&2; exit 2; }
	@cmake -S . -DCMAKE_BUILD_TYPE=Release -DKESTROVE_TESTS=OFF $(EXE_COMPILER) -B $(EXE_BUILD) >/dev/null
	@cmake --build $(EXE_BUILD) -j $(JOBS) --target kestrove
	@mkdir -p "$(dir $(abspath $(EXE)))"
	cp $(EXE_BUILD)/kestrove "$(abspath $(EXE))"

profile-build: ## GCC profile-guided release engine in build-profile/kestrove (with EXE=PATH: copied to PATH)
	tools/profile_build.sh $(PROFILE_BUILD) $(JOBS) $(if $(EXE),"$(abspath $(EXE))")

run: build ## Build and start the engine at the console, in the folder with its book and kestrove.ini
	cd $(RUN_DIR) && ../$(BUILD)/kestrove

test: ## Build everything (tests need GoogleTest) and run every test through CTest
	@$(CONFIGURE) -DKESTROVE_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: configure ## Print the speed figures (perft, evaluation, search, book load)
	@cmake --build $(BUILD) -j $(JOBS)
	tools/bench.sh $(BUILD)

install: build ## Install under PREFIX (/usr/local): games/kestrove, its data, man page and XBoard plugin file
	DESTDIR=$(DEST_DIR) cmake --install $(BUILD)

deb: ## Build the Debian package into build-deb/, its Maintainer DEBFULLNAME <DEBEMAIL> (needs debhelper, dpkg-dev)
	tools/build_deb.sh build-deb

windows: ## Cross-build the static Windows program build-windows/kestrove.exe (needs g++-mingw-w64-x86-64-posix)
	@$(call need_program,x86_64-w64-mingw32-g++-posix,g++-mingw-w64-x86-64-posix,$@)
	@cmake -S . --log-level=WARNING -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(ARCHIVE_ARGS) -B $(WINDOWS_BUILD) >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target kestrove

windows-zip: windows ## Pack kestrove.exe, the book, a sample kestrove.ini, README and COPYING into a zip; prints its path
	@cmake --build $(WINDOWS_BUILD) --target release_archive >/dev/null
	@echo $(call archive_of,$(WINDOWS_BUILD))

linux-x86_64: ## The static x86-64 Linux program (profile-guided) packed as windows-zip does, into a .tar.gz; prints its path
	@[ "$$(uname -m)" = x86_64 ] || { echo "make $@: builds on an x86-64 machine; this one is $$(uname -m)" >&2; exit 2; }
	@case "$(MARCH)" in ""|x86-64-v2|x86-64-v3|x86-64-v4) ;; \
	  *) echo "make $@: MARCH is x86-64-v2, x86-64-v3 or x86-64-v4, not \"$(MARCH)\"" >&2; exit 2 ;; esac
	@tools/profile_build.sh $(LINUX_X86_64_BUILD) $(JOBS) "" -- --log-level=WARNING $(PORTABLE_ARGS) -DKESTROVE_MARCH=$(MARCH)
	@cmake --build $(LINUX_X86_64_BUILD) --target release_archive >/dev/null
	@echo $(call archive_of,$(LINUX_X86_64_BUILD))

linux-aarch64: ## The same for 64-bit ARM (Raspberry Pi, Android), static-pie (needs g++-aarch64-linux-gnu)
	@$(call need_program,aarch64-linux-gnu-g++,g++-aarch64-linux-gnu,$@)
	@cmake -S . --log-level=WARNING -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake $(PORTABLE_ARGS) -B $(LINUX_AARCH64_BUILD) >/dev/null
	@cmake --build $(LINUX_AARCH64_BUILD) -j $(JOBS) --target kestrove
	@cmake --build $(LINUX_AARCH64_BUILD) --target release_archive >/dev/null
	@echo $(call archive_of,$(LINUX_AARCH64_BUILD))

# The archives are built one after the other (JOBS threads each), then
# copied with their checksums; archives of other versions are removed first.
release: ## The three archives (Linux x86-64, Linux ARM64, Windows) and SHA256SUMS in build-release/
	@[ -z "$(MARCH)" ] || { echo "make release: ships the x86-64 baseline; MARCH is for make linux-x86_64 alone" >&2; exit 2; }
	@$(MAKE) -s --no-print-directory linux-x86_64 linux-aarch64 windows-zip
	@mkdir -p $(RELEASE_DIR)
	@rm -f $(RELEASE_DIR)/kestrove-* $(RELEASE_DIR)/SHA256SUMS
	@cp $(call archive_of,$(LINUX_X86_64_BUILD)) $(call archive_of,$(LINUX_AARCH64_BUILD)) \
	  $(call archive_of,$(WINDOWS_BUILD)) $(RELEASE_DIR)/
	@cd $(RELEASE_DIR) && sha256sum kestrove-* >SHA256SUMS && cat SHA256SUMS
	@echo $(RELEASE_DIR)/SHA256SUMS

cpu-levels: ## Build the x86-64 program for x86-64-v2 and -v3 too and compare their speed (tools/cpu_levels.sh)
	tools/cpu_levels.sh

# The engine in WebAssembly with its page (cmake/web.cmake, doc/web.md): built
# by Debian's emscripten, whose JavaScript tools need Debian's Node packages
# (NODE_PATH), with the page's libraries from npm, pinned by web/package-lock.json.
WEB_BUILD ?= build-web
WEB_PORT  ?= 8035
web: ## The engine in WebAssembly and its page in build-web/ (needs emscripten, node, npm)
	@$(call need_program,emcmake,emscripten,$@)
	@$(call need_program,npm,npm,$@)
	@[ web/node_modules/.package-lock.json -nt web/package-lock.json ] || (cd web && npm ci --no-audit --no-fund)
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . --log-level=WARNING -DCMAKE_BUILD_TYPE=Release -DKESTROVE_TESTS=OFF \
	  -DKESTROVE_TABLEBASES=OFF -B $(WEB_BUILD) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS) --target kestrove web_page
	@echo $(WEB_BUILD)/index.html

web-serve: web ## Serve the page on http://127.0.0.1:WEB_PORT/ (8035), cross-origin isolated, for a browser
	node tools/web_serve.mjs $(WEB_BUILD) $(WEB_PORT)

uninstall: ## Remove exactly what `make install` put under DESTDIR/PREFIX
	rm -f $(addprefix $(DEST_DIR)$(PREFIX_DIR)/,$(INSTALLED_FILES))
	rmdir $(DEST_DIR)$(PREFIX_DIR)/share/games/kestrove 2>/dev/null || true

debug: ## Debug build (asserts, board checks, -D_GLIBCXX_ASSERTIONS) and its test run
	@$(CMAKE_GEN)=Debug -B build-debug >/dev/null
	@cmake --build build-debug -j $(JOBS)
	cd build-debug && ctest --output-on-failure -j $(JOBS)

sanitize: ## AddressSanitizer + UndefinedBehaviorSanitizer build and test run
	@$(CMAKE_GEN)=Debug -DKESTROVE_SANITIZE=ON -B build-sanitize >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# The tests of several search threads (the shared table, helpers, UCI and
# WinBoard with two or more threads) and the protocols' search tests; a data
# race reported by ThreadSanitizer fails the test that ran into it.
TSAN_TESTS ?= SyzygyThreads|SyzygySearch|SharedTable|InputQueue|UciInputOrder|ClockStop|SignalStop|EngineThink|EveryThreadProbes|GameCopy|SearchThreads|UciThreads|WinBoardThreads|UciSearch|UciInfinite|UciPonder|UciMultiPv|UciSearchMoves|UciMate|TranspositionTable
# Left out: a test that expects a release build's speed (depth 5 within the
# second after which the root moves are named), which ThreadSanitizer's
# slower code does not reach.
TSAN_SKIPPED ?= GoDepthReportsEachIterationAndALegalMove
tsan: ## ThreadSanitizer build (optimised, with debug information) and its run of the tests of several threads
	@$(CMAKE_GEN)=RelWithDebInfo -DKESTROVE_TSAN=ON -B build-tsan >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target kestrove kestrove_tests syzygy_tests
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 $(TSAN_OPTIONS)" ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)' -E '$(TSAN_SKIPPED)'

fuzz: ## Build the fuzz targets (command dispatcher, Syzygy table reader) with clang, libFuzzer, ASan and UBSan (tools/fuzz.sh runs them)
	@cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -B build-fuzz >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_dispatcher fuzz_syzygy_table

# AddressSanitizer's fresh pages for every engine make each input several
# times slower; long runs use UBSan alone and replay their corpus under ASan.
fuzz-fast: ## The fuzz target with UBSan only, for long runs (FUZZ_BUILD=build-fuzz-fast tools/fuzz.sh)
	@cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVE_FUZZ=ON -DKESTROVE_FUZZ_SANITIZERS=undefined \
	  -DCMAKE_CXX_COMPILER=clang++ -B build-fuzz-fast >/dev/null
	@cmake --build build-fuzz-fast -j $(JOBS) --target fuzz_dispatcher fuzz_syzygy_table

tidy: build ## clang-tidy over the sources
	clang-tidy -p $(BUILD) --quiet $(shell ls text/*.cpp board/*.cpp movegen/*.cpp search/*.cpp eval/*.cpp book/*.cpp engine/*.cpp engine/*/*.cpp main.cpp 2>/dev/null)

# Every C++ source of the project: engine, tests, benchmarks and fuzz targets.
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)

format: ## Lay out every source by .clang-format, in place
	clang-format -i $(SOURCES)

format-check: ## Fail when a source is not laid out by .clang-format (CI runs it)
	clang-format --dry-run --Werror $(SOURCES)

clean: ## Remove the build folders
	rm -rf $(BUILD) build-debug build-sanitize build-tsan build-fuzz build-fuzz-fast build-fuzz-corpus build-nogtest build-deb \
	  build-exe-* $(WINDOWS_BUILD) build-linux-x86_64 build-linux-x86_64-v2 build-linux-x86_64-v3 \
	  $(LINUX_AARCH64_BUILD) $(RELEASE_DIR) $(PROFILE_BUILD) $(WEB_BUILD)
