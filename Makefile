# make run    installs what is missing, builds and starts the workbench
# make test   the same set-up, then every test (headless), the Python module's pytest run among
#             them (its summary line printed last)
# make python the Python module alone, into build/python (PYTHONPATH=build/python)
# make test-asan  every test again, built with AddressSanitizer and UBSan in build-asan/
# make check  make test, then make test-asan
# make bench  the benchmarks, then the Python module's (bench/python_bench.py)
# make package        the Debian package, build/package/vorn_<version>_<arch>.deb
# make package-check  the package unpacked (not installed) and an experiment built against it
# make format        every source file in the house style (.clang-format)
# make format-check  fails when a source file is not in it
# make test-cluster  sweeps of batch runs by GNU parallel and by a one-host Slurm cluster that
#             the test starts and stops itself (as root; munged, slurmctld, slurmd)
# make fuzz   the fuzz targets of the readers (state files too), built with clang under ASan and UBSan in
#             build-fuzz/, each run for FUZZ_RUNS inputs (installs clang when it is missing)
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
BUILD_ASAN ?= build-asan
# How many tests ctest runs at once (every processor unless told).
TEST_JOBS ?= $(shell nproc)
# The sanitized build is unoptimised (the quickest to build; the tests are small) and leaves out
# the benchmarks, which nothing runs there.
CMAKE_FLAGS_ASAN ?= -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON -DVORN_BUILD_BENCHMARKS=OFF

# Any report fails the run, and leaks are looked for at every program's exit. The tests are
# listed by running their binaries as they are built, so the build has these too.
ASAN_OPTS := halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
ASAN_OPTS := $(ASAN_OPTS):check_initialization_order=1:strict_init_order=1
SANITIZER_ENV = ASAN_OPTIONS=$(ASAN_OPTS) UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS ?= 100000
FUZZ_FLAGS ?=
FUZZ_TARGETS := value_file pattern designation state_file data_csv

.PHONY: all deps configure build python test test-asan check bench run package package-check fuzz \
  fuzz-deps clean format format-check test-cluster

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD)

python: configure
	cmake --build $(BUILD) --target python

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS)
	@if [ -f $(BUILD)/python/pytest.log ]; then echo "pytest: $$(tail -n 1 $(BUILD)/python/pytest.log)"; fi

$(BUILD_ASAN)/build.ninja: | deps
	cmake -S . -B $(BUILD_ASAN) -G Ninja $(CMAKE_FLAGS_ASAN)

test-asan: deps $(BUILD_ASAN)/build.ninja
	$(SANITIZER_ENV) cmake --build $(BUILD_ASAN)
	$(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_ASAN) --output-on-failure \
	  -j $(TEST_JOBS)

check: test
	$(MAKE) test-asan

# scripts/sweep.slurm run as GNU parallel jobs and as a Slurm array job, each result compared with
# the same run made directly.
test-cluster: build
	BUILD=$(abspath $(BUILD)) tests/cluster/parallel_test.sh
	BUILD=$(abspath $(BUILD)) tests/cluster/slurm_test.sh

bench: build
	$(BUILD)/bench/vorn_bench
	@if [ -d $(BUILD)/python ]; then PYTHONPATH=$(BUILD)/python /usr/bin/python3 bench/python_bench.py; fi

package: build
	cmake --build $(BUILD) --target package

package-check: package
	cmake -DMODE=package -DPACKAGE="$$(ls -t $(abspath $(BUILD))/package/vorn_*.deb | head -1)" \
	  -DWORK_DIR=$(abspath $(BUILD))/package-check -P tests/consumer/build_and_run.cmake

# Each target starts from its seeds in tests/fuzz/corpus/<target>/ and keeps what it finds in
# $(FUZZ_BUILD)/corpus/<target>/; an input that breaks it is left as $(FUZZ_BUILD)/<target>-crash-...
fuzz-deps:
	@scripts/install-deps.sh --fuzz

$(FUZZ_BUILD)/build.ninja: | fuzz-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVORN_BUILD_FUZZERS=ON -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_BENCHMARKS=OFF \
	  -DVORN_BUILD_EXAMPLES=OFF -DVORN_BUILD_PYTHON=OFF -DVORN_INSTALL=OFF

fuzz: fuzz-deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) --target $(addprefix vorn_fuzz_,$(FUZZ_TARGETS))
	set -e; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  $(FUZZ_BUILD)/tests/fuzz/vorn_fuzz_$$t -runs=$(FUZZ_RUNS) -artifact_prefix=$(FUZZ_BUILD)/$$t- \
	    $$(test -f tests/fuzz/$$t.dict && echo -dict=tests/fuzz/$$t.dict) $(FUZZ_FLAGS) \
	    $(FUZZ_BUILD)/corpus/$$t tests/fuzz/corpus/$$t; \
	done

# Every C++ file that git knows, the fuzz corpus aside.
FORMAT_FILES = git ls-files -z '*.cpp' '*.h' ':!tests/fuzz/corpus'

format:
	$(FORMAT_FILES) | xargs -0 clang-format -i

format-check:
	$(FORMAT_FILES) | xargs -0 clang-format --dry-run --Werror

run: build
	$(BUILD)/src/app/vorn

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(FUZZ_BUILD)
