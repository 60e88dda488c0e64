# libvterm, with which the terminal tests render what the program shows:
# found through pkg-config, so that a machine without it stops here, naming
# the package, rather than at the first #include. Native builds get the
# target PkgConfig::vterm; a cross build only checks the host, whose
# compiler builds the program that uses it (tests/host).
include_guard(GLOBAL)
set(vterm_missing "install the Debian packages libvterm-dev and pkg-config "
    "(tools/install_packages.sh test installs them), or configure with -DBUILD_TESTING=OFF "
    "to build the program alone")
find_package(PkgConfig QUIET)
if(NOT PKG_CONFIG_FOUND)
    message(FATAL_ERROR "pkg-config was not found, and the terminal tests find libvterm through it: " ${vterm_missing})
endif()
if(CMAKE_CROSSCOMPILING)
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --exists vterm RESULT_VARIABLE vterm_status)
    if(NOT vterm_status EQUAL 0)
        message(FATAL_ERROR "libvterm was not found on this machine (pkg-config vterm): " ${vterm_missing})
    endif()
else()
    pkg_check_modules(vterm QUIET IMPORTED_TARGET vterm)
    if(NOT vterm_FOUND)
        message(FATAL_ERROR "libvterm was not found (pkg-config vterm): " ${vterm_missing})
    endif()
endif()
