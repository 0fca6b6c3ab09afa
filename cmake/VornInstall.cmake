# cmake --install: the program vorn, the libraries and headers for experiments of one's own, the
# CMake package that find_package(vorn CONFIG) reads, the desktop entry with its icon, and the
# licence, as Debian wants it: /usr/share/doc/vorn/copyright.
include(CMakePackageConfigHelpers)

set(vorn_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vorn)
get_property(vorn_libraries GLOBAL PROPERTY VORN_LIBRARIES)

install(TARGETS vorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${vorn_libraries} EXPORT vornTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vorn)

# Headers keep their layer's directory, so "model/model.h" reads the same installed or not. Each
# layer's headers are taken as they are at install time, except those no experiment includes:
# the model's arena (the records' storage), its walk kernels and walk pool (behind link_walks.h)
# and its sentence helper, the platform's internals and its display check (both behind
# qt_presenter), and the program's own choice of experiment.
set(vorn_private_headers model/arena.h model/walk_kernels.h model/walk_pool.h model/sentence.h
    platform/internal.h platform/display_check.h platform/qt_display.h app/builtin_experiment.h)
foreach(layer model experiment batch platform shell app)
  set(excluded)
  foreach(header ${vorn_private_headers})
    if(header MATCHES "^${layer}/(.*)$")
      list(APPEND excluded PATTERN ${CMAKE_MATCH_1} EXCLUDE)
    endif()
  endforeach()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/${layer}/
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vorn/${layer}
          FILES_MATCHING PATTERN "*.h" ${excluded})
endforeach()

install(EXPORT vornTargets NAMESPACE vorn:: DESTINATION ${vorn_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vornConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/vornConfig.cmake
                              INSTALL_DESTINATION ${vorn_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vornConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vornConfig.cmake ${PROJECT_BINARY_DIR}/vornConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/VornWorkbench.cmake
        DESTINATION ${vorn_cmake_dir})

install(FILES ${PROJECT_SOURCE_DIR}/packaging/vorn.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vorn.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
# The command line's manual page, and the script that makes a sweep of batch runs (Slurm or GNU
# parallel; README, "Sweeps on many cores and many machines").
install(FILES ${PROJECT_SOURCE_DIR}/docs/vorn.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/sweep.slurm DESTINATION ${CMAKE_INSTALL_DATADIR}/vorn)
