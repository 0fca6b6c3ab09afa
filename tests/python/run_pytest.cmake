# Runs the Python tests with pytest and keeps what it printed in LOG; fails when pytest fails.
#   cmake -DPYTHON=... -DMODULE_DIR=... -DTESTS=... -DVORN_PROGRAM=... -DLOG=... -P run_pytest.cmake
set(ENV{PYTHONPATH} ${MODULE_DIR})
set(ENV{VORN_PROGRAM} ${VORN_PROGRAM})
# Each run in a temporary folder of its own; pytest keeps no cache in the sources.
execute_process(COMMAND ${PYTHON} -m pytest -q -p no:cacheprovider ${TESTS}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(WRITE ${LOG} "${out}")
message("${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pytest failed (${status})")
endif()
