# The Windows build's tests, run under Wine (the toolchain file makes it the
# emulator of every test executable).
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(WARNING "Wine was not found: the Windows tests are built but not run")
    return()
endif()

# Wine makes its prefix on first start; do that once, before any test, and
# keep one Wine server for all of them.
set(wine_prefix ${CMAKE_CURRENT_SOURCE_DIR}/wine_prefix.sh ${CMAKE_CROSSCOMPILING_EMULATOR})
add_test(NAME wine_start COMMAND ${wine_prefix} start)
add_test(NAME wine_stop COMMAND ${wine_prefix} stop)
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)

add_test(NAME unit_tests COMMAND unit_tests)
set_tests_properties(unit_tests PROPERTIES FIXTURES_REQUIRED wine)

# Runs the program on its console and reports whether the console's input
# mode survives the program's end; the end-to-end tests use it.
add_executable(console_mode_probe console_mode_probe.cpp)
target_link_libraries(console_mode_probe PRIVATE sphere_warnings)

# The end-to-end tests are a Linux program (they need a pseudo-terminal)
# from the Linux build; SPHERE_HOST_BUILD names that build's folder.
set(SPHERE_HOST_BUILD "" CACHE PATH "The Linux build whose tests/wine_tests drives sphere.exe under Wine")
if(SPHERE_HOST_BUILD)
    add_test(NAME wine_terminal_tests COMMAND ${SPHERE_HOST_BUILD}/tests/wine_tests)
    set_tests_properties(wine_terminal_tests PROPERTIES
        FIXTURES_REQUIRED wine
        ENVIRONMENT "SPHERE_EXE=$<TARGET_FILE:sphere>;PROBE_EXE=$<TARGET_FILE:console_mode_probe>;WINE=${CMAKE_CROSSCOMPILING_EMULATOR}")
endif()
