# `cmake --build BUILD --target uninstall` removes what the last
# `cmake --install BUILD` put in place, as its install_manifest.txt lists it
# (under the same DESTDIR, if the install had one), and the program's own doc
# folder if that is left empty; then the manifest, which lists nothing in
# place any more. It fails if a file listed was not there.
add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt -DDOCDIR=${CMAKE_INSTALL_DOCDIR}
        -P ${CMAKE_CURRENT_LIST_DIR}/remove_installed.cmake
    VERBATIM)

# The first install rule: cmake --install writes the manifest after it has
# put every file in place, so a manifest it may not write (root's, left by
# `sudo cmake --install` in a user's build) would fail it only then, with
# the files installed and not listed for the uninstall target. It stops
# before, having changed nothing.
install(CODE "
    set(manifest \"${CMAKE_BINARY_DIR}/install_manifest.txt\")
    if(EXISTS \"\${manifest}\")
        execute_process(COMMAND \"\${CMAKE_COMMAND}\" -E touch \"\${manifest}\" RESULT_VARIABLE status
            OUTPUT_QUIET ERROR_QUIET)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR \"\${manifest}, which lists what the last install from this build put in place, \"
                \"may not be written (an install through sudo leaves it root's): remove that install first, as \"
                \"it was made (sudo cmake --build ${CMAKE_BINARY_DIR} --target uninstall), or install from a \"
                \"build folder of its own. Nothing was installed.\")
        endif()
    endif()")
