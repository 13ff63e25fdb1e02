# Every command installs what is missing first, then works in build/.
#   make demo    build, start the stand-ins and the console against the simulated UPS
#                (LOCAL=1: through shared memory, as with a local engine;
#                NUT=1: the engine's UPS is a dummy UPS served by a real upsd;
#                FLEET=N: N more simulated UPSes in the system list, for View > Systems Overview;
#                8 by default, FLEET=0 for none;
#                LANG_CODE=de: the console speaks a shipped language, de or fr)
#   make test    build with warnings as errors and run every test (SANITIZE=1 for ASan+UBSan)
#   make build   build only
#   make bench   run the benchmarks
#   make gallery render the sheet of sample gauges to docs/images/gauge-gallery.png
#   make screens every window of the console, as an operator sees it, to docs/images/screens
#                (LANG_CODE=de: the main windows in a shipped language, to docs/images/screens/de)
#   make deb     the Debian packages gridwarden-console and gridwarden-engine in build/deb

SANITIZE ?= 0
# Lets ccache reuse objects between clones in different folders (CI builds a fresh clone).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# The precompiled headers are made just before their first use and their macros vary:
# without these, ccache would cache none of the sources that use them.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
JOBS ?= $(shell nproc)

ifeq ($(SANITIZE),1)
BUILD_DIR := build/san/obj
CMAKE_FLAGS := -DGW_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DGW_BUILD_BENCH=OFF
else
BUILD_DIR := build/obj
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif

.PHONY: deps configure build test demo bench gallery screens deb fuzz clean format

deps:
	@scripts/setup-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DGW_WERROR=ON $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

LOCAL ?= 0
NUT ?= 0
FLEET ?= 8
LANG_CODE ?=
demo: build
	@GW_DEMO_LOCAL=$(LOCAL) GW_DEMO_NUT=$(NUT) GW_DEMO_FLEET=$(FLEET) GW_DEMO_LANGUAGE=$(LANG_CODE) \
		scripts/demo.sh $(BUILD_DIR)/../root

gallery: build
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/../root/console/gaugectl gallery \
		docs/images/gauge-gallery.png

screens: build
	@GW_SCREENS_LANGUAGE=$(LANG_CODE) scripts/screens.sh $(BUILD_DIR) \
		docs/images/screens$(if $(LANG_CODE),/$(LANG_CODE))

deb: build
	@cd $(BUILD_DIR) && cpack --config CPackConfig.cmake -B $(CURDIR)/build/deb \
		> $(CURDIR)/build/deb.log 2>&1 || { cat $(CURDIR)/build/deb.log; exit 1; }
	@ls -1 build/deb/*.deb

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target run_benchmarks

# Builds the libFuzzer targets with clang in build/fuzz and runs each for FUZZ_SECONDS,
# starting from the seeds in tests/fuzz/corpus (and the gauge streams of `make build`).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := wire enginemessages portmanagerreplies profile language windowframes \
	standinrequests gaugestream datefmt eventmessages controlmessages webupdatelists \
	updaterequests nalmessages actionmessages loglines nutreadings
fuzz:
	@scripts/setup-deps.sh --fuzz
	@cmake -S . -B build/fuzz/obj -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DGW_FUZZ=ON \
		-DGW_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build/fuzz/obj -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p build/fuzz/corpus/$$t; \
		seeds="tests/fuzz/corpus/$$t/*"; [ $$t = wire ] && seeds="tests/fuzz/corpus/enginemessages/*"; \
		[ $$t = gaugestream ] && seeds="build/obj/resources/gauges/*.qxg"; \
		cp $$seeds build/fuzz/corpus/$$t/ 2>/dev/null || true; \
		echo "== fuzz_$$t"; \
		QT_QPA_PLATFORM=offscreen build/fuzz/obj/tests/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) \
			-print_final_stats=1 build/fuzz/corpus/$$t > build/fuzz/fuzz_$$t.log 2>&1; \
		status=$$?; \
		grep -E "stat::number_of_executed_units|ERROR|SUMMARY|Done" build/fuzz/fuzz_$$t.log; \
		[ $$status -eq 0 ] || exit 1; \
	done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
