# The suites of the built program in a pseudo-terminal, with the small shell
# with job control that runs it as its job. Built natively, and with the
# host's compiler for a cross build's program (tests/host). Set before:
# sphere_program (what the suites run: the program, or what runs it under
# the emulator), locale_dir, and, where the editor is built in, the audit
# modules that hide libedit from the program (hide_libedit,
# hide_unversioned_libedit). The caller registers the tests of the suites
# this names in `terminal_suites`.

add_executable(job_control_parent ${CMAKE_CURRENT_LIST_DIR}/job_control_parent.cpp)
target_link_libraries(job_control_parent PRIVATE sphere_test_harness)

# A suite is told where the program, the locales and the job control shell
# are, and `DEFINITIONS` more.
set(terminal_suites)
function(add_terminal_suite name)
    cmake_parse_arguments(PARSE_ARGV 1 suite "" "" "SOURCES;DEFINITIONS")
    add_executable(${name} ${suite_SOURCES})
    target_link_libraries(${name} PRIVATE sphere_test_harness GTest::gtest_main PkgConfig::vterm)
    target_compile_definitions(${name} PRIVATE
        SPHERE_PROGRAM="${sphere_program}" LOCALE_DIR="${locale_dir}"
        JOB_CONTROL_PARENT="$<TARGET_FILE:job_control_parent>" ${suite_DEFINITIONS})
    add_dependencies(${name} job_control_parent)
    set(terminal_suites ${terminal_suites} ${name} PARENT_SCOPE)
endfunction()

set(suites ${CMAKE_CURRENT_LIST_DIR})
set(editor ${CMAKE_CURRENT_LIST_DIR}/../editor)
add_terminal_suite(terminal_tests SOURCES ${suites}/terminal_test.cpp ${suites}/job_control_test.cpp
    ${suites}/launcher_test.cpp ${suites}/key_wait_leftover_test.cpp)
# The program in the locales of the code pages it keeps as data.
add_terminal_suite(locale_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/../locales/code_page_locales_test.cpp)
# Long answers, against the dialogue (the portable core, built for this
# machine) reading the same text from memory.
add_terminal_suite(long_input_tests SOURCES ${suites}/long_input_test.cpp)
target_link_libraries(long_input_tests PRIVATE sphere_core)
# Line editing at a terminal: the program in a pty, its screen rendered by
# libvterm and compared with the screen of the same text typed straight.
if(hide_libedit)
    add_terminal_suite(line_edit_tests SOURCES ${editor}/line_edit_test.cpp ${editor}/editor_launcher_test.cpp
        ${editor}/editor_stop_test.cpp ${editor}/editor_keys_test.cpp ${editor}/redraw_test.cpp
        DEFINITIONS HIDE_LIBEDIT="${hide_libedit}" HIDE_UNVERSIONED_LIBEDIT="${hide_unversioned_libedit}"
            EDITRC_HOME="${editor}/editrc_home")
endif()
