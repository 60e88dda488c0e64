# `cmake --build BUILD --target uninstall` removes what the last
# `cmake --install BUILD` put in place, as its install_manifest.txt lists it
# (under the same DESTDIR, if the install had one), and the program's own doc
# folder if that is left empty.
add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt -DDOCDIR=${CMAKE_INSTALL_DOCDIR}
        -P ${CMAKE_CURRENT_LIST_DIR}/remove_installed.cmake
    VERBATIM)
