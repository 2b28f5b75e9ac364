# kr_subsystem(name folder deps...): a static library kr_<name> from <folder>/*.cpp.
# A folder with no sources yet becomes an interface library, so that the
# dependency graph is complete from the start.
function(kr_subsystem name folder)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  set(_deps)
  foreach(d ${ARGN})
    list(APPEND _deps kr_${d})
  endforeach()
  if(_src)
    add_library(kr_${name} STATIC ${_src})
    target_include_directories(kr_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(kr_${name} PUBLIC ${_deps})
  else()
    add_library(kr_${name} INTERFACE)
    target_include_directories(kr_${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(kr_${name} INTERFACE ${_deps})
  endif()
endfunction()
