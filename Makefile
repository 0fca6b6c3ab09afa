# make run    installs what is missing, builds and starts the workbench
# make test   the same set-up, then every test (headless)
# make bench  the benchmarks
# make package        the Debian package, build/package/vorn_<version>_<arch>.deb
# make package-check  the package unpacked (not installed) and an experiment built against it
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build test bench run package package-check clean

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

package: build
	cmake --build $(BUILD) --target package

package-check: package
	cmake -DMODE=package -DPACKAGE="$$(ls -t $(abspath $(BUILD))/package/vorn_*.deb | head -1)" \
	  -DWORK_DIR=$(abspath $(BUILD))/package-check -P tests/consumer/build_and_run.cmake

run: build
	$(BUILD)/src/app/vorn

clean:
	rm -rf $(BUILD)
