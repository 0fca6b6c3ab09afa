# make package: a Debian package of what cmake --install puts in place, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VENDOR "VORN")
set(CPACK_PACKAGE_CONTACT "VORN developers")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The long description, one control-file line per line.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "VORN builds networks of named sets of units joined by weighted links, runs them"
  "cycle by cycle and shows every set as a matrix of red and blue squares. It"
  "carries a self-organising map of 14 animals. The libraries, headers and CMake"
  "package for workbenches with experiments of one's own are included:"
  "find_package(vorn CONFIG) and vorn_add_workbench. The Python module vorn"
  "(import vorn) reaches the network, the batch run, the workbench and state"
  "files from Python, with NumPy.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)  # the program only; static libraries keep their symbols
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/package)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the program links, with their versions, as dpkg-shlibdeps (from dpkg-dev) reads
# them; without it, the same libraries by name. Qt draws on an X or Wayland display only through
# its platform plugins, which the widgets library merely recommends.
find_program(VORN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VORN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, python3-numpy")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libqt6core6, libqt6gui6, \
libqt6widgets6, libxcb1, libpng16-16, libgif7, qt6-qpa-plugins, python3-numpy")
endif()
# The Python module is built for one version of Debian's python3.
if(VORN_PYTHON_VERSION)
  string(REGEX REPLACE "^([0-9]+)\\.([0-9]+)$" "\\1" python_major ${VORN_PYTHON_VERSION})
  string(REGEX REPLACE "^([0-9]+)\\.([0-9]+)$" "\\2" python_minor ${VORN_PYTHON_VERSION})
  math(EXPR python_next "${python_minor} + 1")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", python3 (>= ${VORN_PYTHON_VERSION}), python3 (<< ${python_major}.${python_next})")
endif()
# What building a workbench of one's own takes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-pandas")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "g++, cmake, ninja-build, pkg-config, qt6-base-dev, libgl-dev, libxcb1-dev, \
libpng-dev, libgif-dev")

include(CPack)
