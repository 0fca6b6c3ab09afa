# make run    installs what is missing, builds and starts the workbench
# make test   the same set-up, then every test (headless)
# make test-asan  every test again, built with AddressSanitizer and UBSan in build-asan/
# make check  make test, then make test-asan
# make bench  the benchmarks
# make package        the Debian package, build/package/vorn_<version>_<arch>.deb
# make package-check  the package unpacked (not installed) and an experiment built against it
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
BUILD_ASAN ?= build-asan
# The sanitized build is unoptimised (the quickest to build; the tests are small) and leaves out
# the benchmarks, which nothing runs there.
CMAKE_FLAGS_ASAN ?= -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON -DVORN_BUILD_BENCHMARKS=OFF

# Any report fails the run, and leaks are looked for at every program's exit. The tests are
# listed by running their binaries as they are built, so the build has these too.
ASAN_OPTS := halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
ASAN_OPTS := $(ASAN_OPTS):check_initialization_order=1:strict_init_order=1
SANITIZER_ENV = ASAN_OPTIONS=$(ASAN_OPTS) UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: all deps configure build test test-asan check bench run package package-check clean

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

$(BUILD_ASAN)/build.ninja: | deps
	cmake -S . -B $(BUILD_ASAN) -G Ninja $(CMAKE_FLAGS_ASAN)

test-asan: deps $(BUILD_ASAN)/build.ninja
	$(SANITIZER_ENV) cmake --build $(BUILD_ASAN)
	$(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_ASAN) --output-on-failure \
	  -j $$(nproc)

check: test
	$(MAKE) test-asan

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
	rm -rf $(BUILD) $(BUILD_ASAN)
