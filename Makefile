# Kestrove: the two commands every newcomer needs are `make run` and `make test`.
BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
RUN_DIR    := data
CMAKE_GEN  := cmake -S . -DCMAKE_BUILD_TYPE

.PHONY: help run build test bench debug sanitize fuzz fuzz-fast tidy format clean

help: ## List the targets
	@grep -E '^[a-z-]+:.*## ' $(MAKEFILE_LIST) | sed -E 's/:.*## /\t/' | expand -t 12

build: ## Build the engine (Release) as build/kestrove
	@$(CMAKE_GEN)=Release -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build ## Build and start the engine at the console, in the folder with its book and kestrove.ini
	cd $(RUN_DIR) && ../$(BUILD)/kestrove

test: build ## Build and run every test through CTest
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build ## Print the speed figures (perft, evaluation, search, book load)
	tools/bench.sh $(BUILD)

debug: ## Debug build (asserts, board checks, -D_GLIBCXX_ASSERTIONS) and its test run
	@$(CMAKE_GEN)=Debug -B build-debug >/dev/null
	@cmake --build build-debug -j $(JOBS)
	cd build-debug && ctest --output-on-failure -j $(JOBS)

sanitize: ## AddressSanitizer + UndefinedBehaviorSanitizer build and test run
	@$(CMAKE_GEN)=Debug -DKESTROVE_SANITIZE=ON -B build-sanitize >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

fuzz: ## Build the command-dispatcher fuzz target with clang, libFuzzer, ASan and UBSan (tools/fuzz.sh runs it)
	@cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -B build-fuzz >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_dispatcher

# AddressSanitizer's fresh pages for every engine make each input several
# times slower; long runs use UBSan alone and replay their corpus under ASan.
fuzz-fast: ## The fuzz target with UBSan only, for long runs (FUZZ_BUILD=build-fuzz-fast tools/fuzz.sh)
	@cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVE_FUZZ=ON -DKESTROVE_FUZZ_SANITIZERS=undefined \
	  -DCMAKE_CXX_COMPILER=clang++ -B build-fuzz-fast >/dev/null
	@cmake --build build-fuzz-fast -j $(JOBS) --target fuzz_dispatcher

tidy: build ## clang-tidy over the sources
	clang-tidy -p $(BUILD) --quiet $(shell ls board/*.cpp movegen/*.cpp search/*.cpp eval/*.cpp book/*.cpp engine/*.cpp main.cpp 2>/dev/null)

format: ## clang-format the sources in place
	clang-format -i $(shell ls */*.cpp */*.h main.cpp 2>/dev/null)

clean: ## Remove the build folders
	rm -rf $(BUILD) build-debug build-sanitize build-fuzz build-fuzz-fast build-fuzz-corpus
