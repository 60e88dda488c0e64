# A compiler that a preset or a toolchain file names but that is not
# installed stops the configuring before CMake looks for it, naming it and
# what installs it. CMake's own search would stop less clearly, and leave a
# cache that fails on (about an RPATH) even once the compiler is there.
function(sphere_require_compiler compiler what_installs_it)
    find_program(found "${compiler}" NO_CACHE)
    if(NOT found)
        message(FATAL_ERROR "The compiler ${compiler} is not installed: ${what_installs_it}")
    endif()
endfunction()
