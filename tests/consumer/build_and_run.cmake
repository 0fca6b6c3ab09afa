# Builds the experiment project in project/ in a fresh directory and runs its programs headless.
#   cmake -DMODE=subproject -DVORN_SOURCE_DIR=<checkout> -DWORK_DIR=<dir> -P build_and_run.cmake
#   cmake -DMODE=installed -DVORN_BINARY_DIR=<built tree> -DWORK_DIR=<dir> -P build_and_run.cmake
#   cmake -DMODE=package -DPACKAGE=<vorn_*.deb> -DWORK_DIR=<dir> -P build_and_run.cmake
# subproject takes VORN from the checkout and must not build VORN's tests, benchmarks or examples;
# installed first installs the built tree into a prefix of its own and finds VORN there; package
# unpacks the Debian package (nothing is installed on the machine) and finds VORN in its /usr.
# CXX_COMPILER, when given, is the compiler the project is built with; CXX_FLAGS, when given, are
# added to every compile and link of the project (VORN's own sources with it in subproject mode).
cmake_minimum_required(VERSION 3.25)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}")
  endif()
endfunction()

set(project_dir ${CMAKE_CURRENT_LIST_DIR}/project)
set(build_dir ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

if(MODE STREQUAL "subproject")
  set(how -DVORN_SOURCE_DIR=${VORN_SOURCE_DIR})
elseif(MODE STREQUAL "installed")
  set(prefix ${WORK_DIR}/prefix)
  run("cmake --install" ${CMAKE_COMMAND} --install ${VORN_BINARY_DIR} --prefix ${prefix})
  set(how -DCMAKE_PREFIX_PATH=${prefix})
elseif(MODE STREQUAL "package")
  run("unpacking ${PACKAGE}" dpkg-deb -x ${PACKAGE} ${WORK_DIR}/root)
  set(prefix ${WORK_DIR}/root/usr)
  foreach(file bin/vorn share/applications/vorn.desktop share/icons/hicolor/scalable/apps/vorn.svg
               lib/cmake/vorn/vornConfig.cmake include/vorn/app/workbench.h
               share/doc/vorn/copyright share/man/man1/vorn.1 share/vorn/sweep.slurm)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "the package holds no /usr/${file}")
    endif()
  endforeach()
  # The copyright file is the licence itself.
  file(SHA256 ${prefix}/share/doc/vorn/copyright packaged)
  file(SHA256 ${CMAKE_CURRENT_LIST_DIR}/../../LICENSE licence)
  if(NOT packaged STREQUAL licence)
    message(FATAL_ERROR "/usr/share/doc/vorn/copyright is not the licence")
  endif()
  # The Python module, where Debian's python3 looks for it under /usr, imported from there with
  # nothing of the build on its path.
  file(GLOB python_module ${prefix}/lib/python3*/dist-packages/vorn.cpython-*.so)
  if(NOT python_module)
    message(FATAL_ERROR "the package holds no Python module vorn in /usr/lib/python3*/dist-packages")
  endif()
  get_filename_component(python_dir ${python_module} DIRECTORY)
  if(NOT EXISTS ${python_dir}/vorn.pyi)
    message(FATAL_ERROR "the package holds no vorn.pyi beside the Python module")
  endif()
  find_program(debian_python NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  run("import vorn from the package" ${CMAKE_COMMAND} -E env PYTHONPATH=${python_dir}
      ${debian_python} -c "import vorn; assert vorn.__file__.startswith('${python_dir}'); \
s = vorn.make_set('A', 2, 2); s.outputs = [[1, 2], [3, 4]]; assert s.outputs.sum() == 10")
  find_program(validate desktop-file-validate)
  if(validate)
    run("desktop-file-validate" ${validate} ${prefix}/share/applications/vorn.desktop)
  endif()
  set(how -DCMAKE_PREFIX_PATH=${prefix})
else()
  message(FATAL_ERROR "MODE is subproject, installed or package, not '${MODE}'")
endif()
if(CXX_COMPILER)
  list(APPEND how -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()
if(CXX_FLAGS)
  list(APPEND how "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CXX_FLAGS}")
endif()

# No build type: the fastest compile; what is checked is that everything is found and links.
run("configuring the project" ${CMAKE_COMMAND} -S ${project_dir} -B ${build_dir} -G Ninja ${how})
run("building the project" ${CMAKE_COMMAND} --build ${build_dir})

if(prefix)  # the VORN found is the one just installed or unpacked, not one of the machine's
  load_cache(${build_dir} READ_WITH_PREFIX found_ vorn_DIR)
  if(NOT found_vorn_DIR STREQUAL "${prefix}/lib/cmake/vorn")
    message(FATAL_ERROR "found VORN in ${found_vorn_DIR}, not in ${prefix}")
  endif()
endif()

if(MODE STREQUAL "subproject")
  foreach(unwanted tests bench examples)
    if(EXISTS ${build_dir}/_deps/vorn-build/${unwanted})
      message(FATAL_ERROR "VORN as a subproject added its ${unwanted}")
    endif()
  endforeach()
endif()

# The program with a main of its own starts the workbench offscreen, runs cycles and quits.
run("tiny_check" ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${build_dir}/tiny_check)

# The program made by vorn_add_workbench comes up on the display and waits for the user; SIGTERM
# then ends it as the workbench ends on a signal (128 + 15), not by a crash or an early exit.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          timeout --preserve-status -s TERM 1 ${build_dir}/tiny
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 143)
  message(FATAL_ERROR "tiny on the offscreen display: status ${status} instead of 143:\n${out}")
endif()

# A program made by vorn_add_workbench has VORN's main, as the packaged vorn has: with its
# experiment registered and no display at all, it says so in one line and exits 1.
set(workbenches ${build_dir}/tiny)
if(MODE STREQUAL "package")
  list(APPEND workbenches ${prefix}/bin/vorn)
endif()
foreach(program ${workbenches})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
            ${program}
    RESULT_VARIABLE status ERROR_VARIABLE said)
  if(NOT status EQUAL 1 OR NOT said MATCHES "needs a display.*`[a-z]+ run` runs without one")
    message(FATAL_ERROR "${program} without a display: status ${status}, said: ${said}")
  endif()
endforeach()

# The same main makes batch runs of the program's own experiment, with no display at all.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
          ${build_dir}/tiny run --cycles 5 --set Grid:Output=0.25 --record ${build_dir}/tiny.csv=Grid:Output
          --save ${build_dir}/tiny.vorn --quiet
  RESULT_VARIABLE status ERROR_VARIABLE said)
file(STRINGS ${build_dir}/tiny.csv rows)
list(LENGTH rows row_count)
list(GET rows 0 header)
list(GET rows 1 first)
if(NOT status EQUAL 0 OR NOT row_count EQUAL 6 OR NOT header STREQUAL
   "Grid:0:Output,Grid:1:Output,Grid:2:Output,Grid:3:Output" OR NOT first STREQUAL "0.25,0.25,0.25,0.25"
   OR NOT EXISTS ${build_dir}/tiny.vorn)
  message(FATAL_ERROR "tiny run: status ${status}, said: ${said}, wrote: ${rows}")
endif()
