# The locales the tests run in, generated into DIR by the test make_locales,
# the fixture `locales` of the tests that need them. BIG_ENDIAN makes them
# for a big-endian target's C library, which reads no other.
function(sphere_add_locales dir)
    cmake_parse_arguments(PARSE_ARGV 1 locales "BIG_ENDIAN" "" "")
    set(byte_order)
    if(locales_BIG_ENDIAN)
        set(byte_order --big-endian)
    endif()
    add_test(NAME make_locales COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make_locales.sh ${dir} ${byte_order})
    set_tests_properties(make_locales PROPERTIES FIXTURES_SETUP locales)
endfunction()
