# Every command installs what is missing first, then works in build/.
#   make demo    build, start the stand-ins and the console against the simulated UPS
#   make test    build with warnings as errors and run every test (SANITIZE=1 for ASan+UBSan)
#   make build   build only
#   make bench   run the benchmarks

SANITIZE ?= 0
# Lets ccache reuse objects between clones in different folders (CI builds a fresh clone).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
JOBS ?= $(shell nproc)

ifeq ($(SANITIZE),1)
BUILD_DIR := build/san/obj
CMAKE_FLAGS := -DGW_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DGW_BUILD_BENCH=OFF
else
BUILD_DIR := build/obj
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif

.PHONY: deps configure build test demo bench fuzz clean format

deps:
	@scripts/setup-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DGW_WERROR=ON $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

demo: build
	@scripts/demo.sh $(BUILD_DIR)/../root

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target run_benchmarks

# Builds the libFuzzer targets with clang in build/fuzz and runs each for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake -S . -B build/fuzz/obj -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DGW_FUZZ=ON \
		-DGW_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build/fuzz/obj -j $(JOBS) --target fuzz_gaugestream
	@mkdir -p build/fuzz/corpus/gaugestream
	@cp build/obj/resources/gauges/*.qxg build/fuzz/corpus/gaugestream/ 2>/dev/null || true
	@QT_QPA_PLATFORM=offscreen build/fuzz/obj/tests/fuzz_gaugestream \
		-max_total_time=$(FUZZ_SECONDS) build/fuzz/corpus/gaugestream
	@cmake --build build/fuzz/obj -j $(JOBS) --target fuzz_eventmessages
	@mkdir -p build/fuzz/corpus/eventmessages
	@build/fuzz/obj/tests/fuzz_eventmessages -max_total_time=$(FUZZ_SECONDS) \
		build/fuzz/corpus/eventmessages

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
