# vorn_add_workbench(<name> SOURCES <file>...)
#
# Makes a workbench program <name> from an experiment of one's own: the sources define the
# experiment's Build and Run and register them with a vorn::workbench object (app/workbench.h);
# the program's main, which puts the workbench on the display, comes from VORN.
function(vorn_add_workbench name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vorn_add_workbench(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "vorn_add_workbench(${name}): give the experiment's files as SOURCES")
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE vorn::workbench)
endfunction()
