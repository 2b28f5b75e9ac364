# One static library per subsystem folder, in the order of the layers
# (scripts/layers.txt, bottom first); each links only libraries below it.
# Sources are picked up by glob, so a new routine family needs no edit here.
kr_subsystem(services         services)
kr_subsystem(header_array     header_array     services)
kr_subsystem(text_output      text_output      header_array services)
kr_subsystem(tables           tables           text_output header_array services)
kr_subsystem(lifecycle        lifecycle        header_array services)
kr_subsystem(options          options          lifecycle header_array services)
kr_subsystem(command_file     command_file     options lifecycle tables services)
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

kr_subsystem(sparse           sparse           tables services)
# The sparse LU under the solve layer: UMFPACK (with its matching step),
# loaded by its library name when a factorisation is first asked for, and BLAS.
kr_library_soname(umfpack KR_UMFPACK_SONAME)
kr_library_soname(btf KR_BTF_SONAME)
target_compile_definitions(kr_sparse PRIVATE KR_UMFPACK_SONAME="${KR_UMFPACK_SONAME}"
                                             KR_BTF_SONAME="${KR_BTF_SONAME}")
target_link_libraries(kr_sparse PUBLIC blas ${CMAKE_DL_LIBS})
kr_subsystem(run_files        run_files        command_file lifecycle tables text_output header_array services)
kr_subsystem(engine           engine           run_files sparse command_file lifecycle tables text_output header_array services)
kr_subsystem(extra_statements extra_statements engine run_files command_file lifecycle tables text_output header_array services)
kr_subsystem(driver           driver           options extra_statements engine run_files sparse command_file lifecycle tables text_output header_array services)
