# A compiler that a preset (the fuzz preset's clang++) or a toolchain file
# names but that is not installed stops the configuring before CMake looks
# for it, naming it and what installs it: CMake's own search would stop less
# clearly, and leave a cache that fails on (about an RPATH) even once the
# compiler is there. Included between project(... LANGUAGES NONE), which
# reads the toolchain file, and enable_language(); a toolchain file says what
# installs its compiler in SPHERE_COMPILER_INSTALLER.
if(NOT CMAKE_CXX_COMPILER)
    return()
endif()
find_program(found_compiler "${CMAKE_CXX_COMPILER}" NO_CACHE)
if(NOT found_compiler)
    if(SPHERE_COMPILER_INSTALLER)
        set(installer "${SPHERE_COMPILER_INSTALLER}")
    elseif(CMAKE_CXX_COMPILER MATCHES "^clang")
        set(installer "tools/install_packages.sh ci installs it")
    else()
        set(installer "install it, or name another in CMAKE_CXX_COMPILER")
    endif()
    message(FATAL_ERROR "The compiler ${CMAKE_CXX_COMPILER} is not installed: ${installer}")
endif()
