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
