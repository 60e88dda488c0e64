# Line editing at a POSIX terminal through libedit, when its header is here.
# The library is not linked: the program loads it at run time, and only when
# both standard input and output are terminals.
if(WIN32)
    return()
endif()

include(CheckIncludeFileCXX)
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)
# The checks run quietly; the rest of the build's checks are left as they were.
cmake_push_check_state()
set(CMAKE_REQUIRED_QUIET ON)
check_include_file_cxx(histedit.h SPHERE_HAVE_HISTEDIT)
if(SPHERE_HAVE_HISTEDIT)
    # dlopen is in the C library itself from glibc 2.34 on; older ones need
    # libdl, a library that every start-up would otherwise load for nothing.
    check_cxx_source_compiles("#include <dlfcn.h>
int main() { return dlopen(\"x\", RTLD_NOW) != nullptr; }" SPHERE_DLOPEN_IN_LIBC)
endif()
cmake_pop_check_state()

if(NOT SPHERE_HAVE_HISTEDIT)
    message(STATUS "histedit.h not found (libedit-dev): built without line editing")
    return()
endif()

target_sources(sphere_console PRIVATE
    src/line_editor.cpp src/editor.cpp src/libedit.cpp src/editor_prompt.cpp src/editor_window.cpp
    src/editor_input.cpp src/editing_mode.cpp)
# Only the console's own sources ask whether the editor is built in.
target_compile_definitions(sphere_console PRIVATE SPHERE_LINE_EDITOR=1)
if(NOT SPHERE_DLOPEN_IN_LIBC)
    target_link_libraries(sphere_console PRIVATE ${CMAKE_DL_LIBS})
endif()
