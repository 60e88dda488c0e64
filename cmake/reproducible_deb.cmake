# Run by cpack before and after it makes the Debian package, so that the
# same sources give the same bytes whatever the builder's umask. Before: the
# staged folders get the modes Debian's own have. After: the ar container
# is written again deterministically (ar D: owner 0, time 0, mode 644),
# since CPack gives its members the modes of the files it wrote for them.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED CPACK_PACKAGE_FILES)
    file(CHMOD_RECURSE ${CPACK_TEMPORARY_DIRECTORY}
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    return()
endif()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    set(members ${package}.members)
    file(REMOVE_RECURSE ${members})
    file(MAKE_DIRECTORY ${members})
    execute_process(COMMAND ${CPACK_SPHERE_AR} t ${package}
        OUTPUT_VARIABLE names OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" names "${names}")
    execute_process(COMMAND ${CPACK_SPHERE_AR} x ${package} WORKING_DIRECTORY ${members} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${package})
    # In the order dpkg requires: debian-binary, control, data.
    execute_process(COMMAND ${CPACK_SPHERE_AR} rcD ${package} ${names}
        WORKING_DIRECTORY ${members} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${members})
endforeach()
