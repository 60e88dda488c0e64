# The warnings every target of the project is built with; the program's
# build and the Linux-side driver of the Windows tests (tests/host) share it.
option(SPHERE_WERROR "Treat warnings as errors" OFF)

add_library(sphere_warnings INTERFACE)
target_compile_options(sphere_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>
    $<$<BOOL:${SPHERE_WERROR}>:-Werror>)
