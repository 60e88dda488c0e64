# The locales the tests run in, generated into DIR by the test make_locales,
# the fixture `locales` of the tests that need them. BIG_ENDIAN makes them
# for a big-endian target's C library, which reads no other.
#
# They are generated with localedef from the C library's locale sources: a
# machine without them stops here, naming the package, rather than fail
# hundreds of tests with the one line that says why far above.
include_guard(GLOBAL)
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/make_locales.sh --check
    RESULT_VARIABLE locales_status ERROR_VARIABLE locales_error ERROR_STRIP_TRAILING_WHITESPACE)
if(NOT locales_status EQUAL 0)
    message(FATAL_ERROR "${locales_error}: install the Debian package locales "
        "(tools/install_packages.sh test installs it), or configure with -DBUILD_TESTING=OFF "
        "to build the program alone")
endif()

function(sphere_add_locales dir)
    cmake_parse_arguments(PARSE_ARGV 1 locales "BIG_ENDIAN" "" "")
    set(byte_order)
    if(locales_BIG_ENDIAN)
        set(byte_order --big-endian)
    endif()
    add_test(NAME make_locales COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make_locales.sh ${dir} ${byte_order})
    set_tests_properties(make_locales PROPERTIES FIXTURES_SETUP locales)
endfunction()
