# The Windows build's tests: the unit tests and, cross-built, the program
# driven in a pseudo-terminal by a Linux program (tests/host). Cross-built,
# they run under Wine (the toolchain file makes it the emulator of every test
# executable), which must then be there.
add_test(NAME unit_tests COMMAND unit_tests)
if(NOT CMAKE_CROSSCOMPILING)
    return()  # on Windows itself: no Wine, and no pseudo-terminal to drive it from
endif()
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(FATAL_ERROR "Wine (wine64 or wine) was not found, so the Windows tests cannot run: "
        "install it, or configure with -DBUILD_TESTING=OFF to build sphere.exe alone")
endif()
# The driver below renders the screen with the host's libvterm.
include(${PROJECT_SOURCE_DIR}/cmake/vterm.cmake)

# Wine makes its prefix on first start; do that once, before any test, and
# keep one Wine server for all of them.
set(wine_prefix ${CMAKE_CURRENT_SOURCE_DIR}/wine_prefix.sh ${CMAKE_CROSSCOMPILING_EMULATOR})
add_test(NAME wine_start COMMAND ${wine_prefix} start)
add_test(NAME wine_stop COMMAND ${wine_prefix} stop)
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
set_tests_properties(unit_tests PROPERTIES FIXTURES_REQUIRED wine)

# Runs the program on its console and reports whether the console's input
# mode survives the program's end; the end-to-end tests use it.
add_executable(console_mode_probe console_mode_probe.cpp)
target_link_libraries(console_mode_probe PRIVATE sphere_warnings)

# The Russian locale Wine runs in, so that it gives the console code page 866.
include(locales.cmake)
set(locale_dir ${CMAKE_CURRENT_BINARY_DIR}/locales)
sphere_add_locales(${locale_dir})

# The driver, built with the host's compiler as a project of its own (and
# rebuilt with every build, so that it follows its sources).
include(ExternalProject)
set(host_build ${CMAKE_CURRENT_BINARY_DIR}/host)
ExternalProject_Add(wine_driver
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/host
    BINARY_DIR ${host_build}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Debug -DSPHERE_WERROR=${SPHERE_WERROR} -DSPHERE_LOCALE_DIR=${locale_dir}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${host_build}/wine_tests
    INSTALL_COMMAND "")

add_test(NAME wine_terminal_tests COMMAND ${host_build}/wine_tests)
set_tests_properties(wine_terminal_tests PROPERTIES
    FIXTURES_REQUIRED "wine;locales"
    ENVIRONMENT "SPHERE_EXE=$<TARGET_FILE:sphere>;PROBE_EXE=$<TARGET_FILE:console_mode_probe>;WINE=${CMAKE_CROSSCOMPILING_EMULATOR}")
