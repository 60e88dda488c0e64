# The tests generate their locales with localedef from the C library's
# locale sources: a machine without them stops here, naming the package,
# rather than fail hundreds of tests with the one line that says why far above.
include_guard(GLOBAL)
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tests/make_locales.sh --check
    RESULT_VARIABLE locales_status ERROR_VARIABLE locales_error ERROR_STRIP_TRAILING_WHITESPACE)
if(NOT locales_status EQUAL 0)
    message(FATAL_ERROR "${locales_error}: install the Debian package locales "
        "(tools/install_packages.sh test installs it), or configure with -DBUILD_TESTING=OFF "
        "to build the program alone")
endif()
