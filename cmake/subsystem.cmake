# The layers of the library folders, bottom first, one folder per line: a
# library may link, and a file may include, only folders listed above its own
# line (scripts/check-layers checks the includes, kr_subsystem the links).
file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/layers.txt KR_LAYERS REGEX "^[^#]")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/scripts/layers.txt)

# The position of a folder in the layer list, or -1; a library name (the
# folder with "/" as "_", or its last part) is accepted as well.
function(kr_layer_of what out)
  set(_i 0)
  foreach(l ${KR_LAYERS})
    string(REPLACE "/" "_" _flat "${l}")
    get_filename_component(_last "${l}" NAME)
    if(what STREQUAL l OR what STREQUAL _flat OR what STREQUAL _last)
      set(${out} ${_i} PARENT_SCOPE)
      return()
    endif()
    math(EXPR _i "${_i} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

# kr_subsystem(name folder deps...): a static library kr_<name> from
# <folder>/*.cpp, linking kr_<dep> for each dep, every one of a lower layer.
function(kr_subsystem name folder)
  kr_layer_of(${folder} _mine)
  if(_mine LESS 0)
    message(FATAL_ERROR "${folder} is not in scripts/layers.txt")
  endif()
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  set(_deps)
  foreach(d ${ARGN})
    kr_layer_of(${d} _theirs)
    if(_theirs LESS 0 OR NOT _theirs LESS _mine)
      message(FATAL_ERROR "kr_${name} may link only libraries of lower layers (scripts/layers.txt), not kr_${d}")
    endif()
    list(APPEND _deps kr_${d})
  endforeach()
  add_library(kr_${name} STATIC ${_src})
  target_include_directories(kr_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(kr_${name} PUBLIC ${_deps})
endfunction()

# kr_library_soname(NAME VAR): the name under which the system's loader finds
# the shared library lib<NAME> (its SONAME, e.g. libumfpack.so.5), for a
# library loaded at run time rather than linked; the name of the library file
# when its SONAME cannot be read.
function(kr_library_soname name var)
  find_library(KR_LIB_${name} ${name} REQUIRED)
  get_filename_component(file "${KR_LIB_${name}}" NAME)
  find_program(KR_OBJDUMP objdump)
  if(KR_OBJDUMP)
    execute_process(COMMAND "${KR_OBJDUMP}" -p "${KR_LIB_${name}}" OUTPUT_VARIABLE dump ERROR_QUIET)
    if(dump MATCHES "SONAME +([^ \t\r\n]+)")
      set(file "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${var} "${file}" PARENT_SCOPE)
endfunction()
