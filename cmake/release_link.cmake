# Start-up at the floor: most of a run is the dynamic loader's and
# libstdc++'s start-up, so the optimised builds drop every unused function
# and object at link time and pack the relative relocations (DT_RELR) that
# remain. The program stays position-independent, for address-space
# randomisation.
include(CheckCXXSourceRuns)
include(CheckPIESupported)
include(CMakePushCheckState)

set(sphere_optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
add_compile_options($<${sphere_optimised}:-ffunction-sections> $<${sphere_optimised}:-fdata-sections>)
add_link_options($<${sphere_optimised}:LINKER:--gc-sections>)

if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    # PIE also where the compiler does not make it by default.
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    # glibc's checked variants of the calls whose bounds the compiler cannot
    # prove, as Debian's default build flags ask.
    add_compile_definitions($<${sphere_optimised}:_FORTIFY_SOURCE=2>)

    # The linker must write packed relocations and the C library's loader
    # must apply them (glibc 2.36 and later), so the check links with them
    # and runs the result, whose pointer table is only right when they were
    # applied. A linker that does not know them only warns (binutils 2.40
    # writes them for x86 alone), so its warnings fail the check. A cross
    # build runs it under its emulator; without one it cannot run it and
    # goes without.
    if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
        cmake_push_check_state()
        set(CMAKE_REQUIRED_LINK_OPTIONS LINKER:--fatal-warnings LINKER:-z,pack-relative-relocs)
        set(CMAKE_REQUIRED_QUIET ON)
        check_cxx_source_runs([[
            static int a, b, c;
            static int* const table[] = {&a, &b, &c};
            int main() { return table[0] == &a && table[1] == &b && table[2] == &c ? 0 : 1; }
        ]] SPHERE_PACKED_RELOCATIONS)
        cmake_pop_check_state()
    endif()
    if(SPHERE_PACKED_RELOCATIONS)
        add_link_options($<${sphere_optimised}:LINKER:-z,pack-relative-relocs>)
        message(STATUS "Packed relative relocations: yes")
    else()
        message(STATUS "Packed relative relocations: no (the linker or the C library lacks them)")
    endif()
endif()
