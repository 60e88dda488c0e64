# The program links the C library dynamically, and a build that would link
# it statically stops here. A static glibc changes what the program does:
# its newlocale cannot load the locale's character set (nl_langinfo reports
# ANSI_X3.4-1968, so a KOI8-R terminal is written UTF-8), and it cannot load
# libedit for editing the answers. -static-libstdc++ and -static-libgcc,
# which the optimised builds use, leave the C library shared. Windows
# programs are linked statically on purpose: that is not glibc.
if(WIN32)
    return()
endif()
set(flag_variables CMAKE_EXE_LINKER_FLAGS CMAKE_CXX_FLAGS)
foreach(variable IN LISTS flag_variables)
    foreach(config Debug Release RelWithDebInfo MinSizeRel)
        string(TOUPPER ${config} config)
        list(APPEND flag_variables ${variable}_${config})
    endforeach()
endforeach()
foreach(variable IN LISTS flag_variables)
    if(" ${${variable}} " MATCHES "[ ;](-static|-static-pie|-Wl,-static|LINKER:-static)[ ;]")
        message(FATAL_ERROR "${variable} links the program statically (${CMAKE_MATCH_1}), which this build "
            "refuses: with a static glibc the program cannot load the locale's character set (newlocale "
            "reports ANSI_X3.4-1968, so a KOI8-R terminal gets UTF-8) nor libedit for editing the answers. "
            "Drop ${CMAKE_MATCH_1}; the optimised builds already link libstdc++ and libgcc statically "
            "(SPHERE_STATIC_RUNTIME) and the C library shared.")
    endif()
endforeach()
