# Debug information compressed in object files and programs where the
# compiler and the linker can: the test programs hold most of a build tree's
# size, and compressed they take less than half the disk. Debuggers and the
# sanitizers' stack traces read the compressed sections as they are.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
check_cxx_compiler_flag(-gz KR_COMPILE_GZ)
check_linker_flag(CXX -gz KR_LINK_GZ)
if(KR_COMPILE_GZ AND KR_LINK_GZ)
  add_compile_options(-gz)
  add_link_options(-gz)
endif()
