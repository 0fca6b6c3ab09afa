# make run    installs what is missing, builds and starts the workbench
# make test   the same set-up, then every test (headless)
# make bench  the benchmarks
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build test bench run clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD)

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure -j $$(nproc)

bench: build
	$(BUILD)/bench/vorn_bench

run: build
	$(BUILD)/src/app/vorn

clean:
	rm -rf $(BUILD)
