# Read by cpack before it makes a package: the time every file in it bears,
# SOURCE_DATE_EPOCH, which CPack's DEB and archive generators honour. One the
# caller sets is kept; otherwise it is the time of the last commit or, outside
# a clone, the date of the newest changelog entry.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C "${CPACK_SPHERE_SOURCE_DIR}" log -1 --format=%ct
        RESULT_VARIABLE status OUTPUT_VARIABLE epoch ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
        file(STRINGS "${CPACK_SPHERE_SOURCE_DIR}/packaging/changelog" trailer REGEX "^ -- " LIMIT_COUNT 1)
        string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
        execute_process(COMMAND date "--date=${date}" +%s
            RESULT_VARIABLE status OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "No time for the package's files: no git log, and date cannot read the changelog's \"${date}\"")
        endif()
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
