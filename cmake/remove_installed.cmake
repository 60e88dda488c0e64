# cmake -DMANIFEST=FILE -DDOCDIR=DIR -P remove_installed.cmake: removes each
# file MANIFEST lists, under $DESTDIR as cmake --install put it there, then
# the folder of those that ends in DOCDIR (the program's own) if nothing is
# left in it, then MANIFEST. The shared folders (bin, man1) stay, empty or
# not. A file listed that is not there fails it, once the rest is removed:
# something other than this target removed it, or the install it lists was
# made elsewhere.
if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "${MANIFEST} is not there: nothing installed from this build is in place "
        "(cmake --install writes it, and this target removes it with what it lists)")
endif()
file(STRINGS "${MANIFEST}" installed)
set(folders)
set(missing)
foreach(listed IN LISTS installed)
    set(path "$ENV{DESTDIR}${listed}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
        message(STATUS "Removing ${path}")
        file(REMOVE "${path}")
    else()
        list(APPEND missing "${path}")
    endif()
    get_filename_component(folder "${path}" DIRECTORY)
    if(folder MATCHES "/${DOCDIR}$")
        list(APPEND folders "${folder}")
    endif()
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
    file(GLOB left "${folder}/*")
    if(IS_DIRECTORY "${folder}" AND NOT left)
        message(STATUS "Removing ${folder}")
        file(REMOVE_RECURSE "${folder}")
    endif()
endforeach()
file(REMOVE "${MANIFEST}")
if(missing)
    list(JOIN missing "\n  " names)
    message(FATAL_ERROR "Not there, though the last install from this build put them in place:\n  ${names}")
endif()
