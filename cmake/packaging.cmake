# What `cmake --install` puts where, and the packages CPack makes of it: a
# Debian package on Linux, a zip archive for Windows.

# The man page, the changelog and the README carry the version by hand; a
# release that forgets one of them fails here rather than ship a stale one.
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
file(STRINGS man/sphere.1 man_title REGEX "^\\.TH ")
if(NOT man_title MATCHES "^\\.TH SPHERE 1 [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] \"sphere ${version_pattern}\" ")
    message(FATAL_ERROR "man/sphere.1: the .TH line needs a YYYY-MM-DD date and \"sphere ${PROJECT_VERSION}\": ${man_title}")
endif()
file(STRINGS packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^sphere \\(${version_pattern}\\) ")
    message(FATAL_ERROR "packaging/changelog: the newest entry must be version ${PROJECT_VERSION}: ${changelog_top}")
endif()
file(STRINGS README.md readme_version REGEX "^Version ")
if(NOT readme_version MATCHES "^Version ${version_pattern}\\.( |$)")
    message(FATAL_ERROR "README.md: the line \"Version ${PROJECT_VERSION}. ...\" is missing: ${readme_version}")
endif()

# The package presets check for the tools CPack calls, so that a machine
# without them is told which purpose installs them.
option(SPHERE_PACKAGE "Check at configure time for the tools the packages need" OFF)
if(SPHERE_PACKAGE)
    if(WIN32)
        set(package_tools zip)
    else()
        set(package_tools file dpkg-deb dpkg-shlibdeps)
    endif()
    foreach(tool IN LISTS package_tools)
        find_program(SPHERE_${tool}_PROGRAM ${tool})
        if(NOT SPHERE_${tool}_PROGRAM)
            message(FATAL_ERROR "The packages need ${tool}, which is missing: tools/install_packages.sh package installs it")
        endif()
    endforeach()
endif()

set(CPACK_PACKAGE_NAME sphere)
set(CPACK_PACKAGE_VENDOR "The sphere developers")
set(CPACK_PACKAGE_CONTACT "The sphere developers <maintainers@users.noreply.c-seed-ac0b8370.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "volume and surface area of two spheres, asked for in Russian")
set(CPACK_PACKAGE_DESCRIPTION [[
sphere asks, in Russian, for the coordinates of the centre and for the
radius of two spheres, reports each sphere's centre, radius, volume and
surface area, and then waits for one key press, whose code becomes its exit
status.

The texts are written in the character set of the locale: UTF-8, KOI8-R,
CP1251, CP866 or any other the C library's iconv knows.]])
set(CPACK_STRIP_FILES ON)
# The same commit gives the same bytes: cpack stamps every file with the time
# of the last commit (SOURCE_DATE_EPOCH), worked out when it runs.
set(CPACK_SPHERE_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/source_date_epoch.cmake)
# Whatever the umask of the machine that builds the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
    # An archive is unpacked and run where it lies, so everything sits at its
    # top, and the texts get the line ends Notepad expects. Its README is the
    # Windows user's own (UTF-8 with a byte order mark, which every Notepad
    # reads).
    install(TARGETS sphere RUNTIME DESTINATION .)
    configure_file(packaging/README.windows.txt README.txt @ONLY NEWLINE_STYLE CRLF)
    configure_file(LICENSE LICENSE @ONLY NEWLINE_STYLE CRLF)
    # The notices of the libraries linked into sphere.exe, which their
    # licences ask to go with it.
    configure_file(packaging/THIRD-PARTY.windows.txt THIRD-PARTY.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE
        ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY.txt DESTINATION .)

    # What Explorer shows under Properties, Details.
    enable_language(RC)
    file(STRINGS packaging/copyright copyright_line REGEX "^Copyright: " LIMIT_COUNT 1)
    string(REGEX REPLACE "^Copyright: " "" SPHERE_COPYRIGHT "${copyright_line}")
    foreach(part MAJOR MINOR PATCH TWEAK)
        if(PROJECT_VERSION_${part} STREQUAL "")
            set(SPHERE_VERSION_${part} 0)
        else()
            set(SPHERE_VERSION_${part} ${PROJECT_VERSION_${part}})
        endif()
    endforeach()
    configure_file(packaging/version.rc.in version.rc @ONLY)
    target_sources(sphere PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/version.rc)

    set(CPACK_GENERATOR ZIP)
    # CPack's zip keeps the builder's user and group and the local time;
    # the archive is written again without them.
    set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/reproducible_zip.cmake)
else()
    install(TARGETS sphere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # Stripped as Debian strips its own packages: the compilers' notes in
    # .comment go too.
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:sphere>\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")

    # Debian ships man pages and changelogs gzipped, without a name or a
    # time stamp in the header (-n), so that the same sources give the same
    # package.
    find_program(GZIP gzip REQUIRED)
    set(gzipped)
    foreach(source man/sphere.1 packaging/changelog)
        get_filename_component(name ${source} NAME)
        set(copy ${CMAKE_CURRENT_BINARY_DIR}/${name})
        add_custom_command(OUTPUT ${copy}.gz
            COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${copy}
            COMMAND ${GZIP} -9nf ${copy}
            DEPENDS ${source}
            VERBATIM)
        list(APPEND gzipped ${copy}.gz)
    endforeach()
    add_custom_target(gzipped_docs ALL DEPENDS ${gzipped})
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sphere.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

    set(CPACK_GENERATOR DEB)
    # A cross build's package is of the target's architecture, in Debian's
    # name for it (arm64, armhf, ...), which dpkg-architecture (dpkg-dev,
    # which CPack needs for the package anyway) tells when the package is made.
    # CPack reads one project config file: this one reads the files' time too.
    if(CMAKE_CROSSCOMPILING)
        set(source_date_epoch ${CPACK_PROJECT_CONFIG_FILE})
        set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_architecture.cmake)
        file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "include(\"${source_date_epoch}\")
execute_process(
    COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
")
    endif()
    # sphere_<version>_<architecture>.deb
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION math)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # Depends: from dpkg-shlibdeps, for the libraries the program really links.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # The line editing loads libedit at run time (dlopen), where
    # dpkg-shlibdeps cannot see it, and the program runs without it.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libedit2)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    # The same bytes whatever the builder's umask, which CPack passes on to
    # the staged folders and to the members of the ar container.
    set(CPACK_SPHERE_AR ${CMAKE_AR})
    set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/reproducible_deb.cmake)
    set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/reproducible_deb.cmake)
endif()

include(CPack)
