# A Linux cross build's tests. The unit tests run under the emulator
# (qemu-user, named by the toolchain file) like any test of a target. The
# terminal suites need the host's libvterm and a pseudo-terminal driven from
# the host: they are built with the host's compiler as a project of their
# own (tests/host, rebuilt with every build so that it follows its sources)
# and run the cross-built program under the emulator.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(FATAL_ERROR "qemu-user-static was not found, so the cross build's tests cannot run: "
        "install it (tools/install_packages.sh cross installs it), or configure with -DBUILD_TESTING=OFF "
        "to build the program alone")
endif()

# Those terminal_suites.cmake defines. The line editing's need the target's
# libedit: without it, a test that says so is skipped in their stead.
include(suite_labels.cmake)
set(suites terminal_tests locale_tests long_input_tests)
if(SPHERE_HAVE_HISTEDIT AND SPHERE_TARGET_WITHOUT_LIBEDIT)
    set(hide_libedit "")
    set(hide_unversioned_libedit "")
    add_test(NAME line_edit_tests COMMAND ${CMAKE_COMMAND} -E echo
        "line_edit_tests skipped: there is no libedit.so.2 for ${CMAKE_SYSTEM_PROCESSOR} (the cross compiler's own libraries have none)")
    set_tests_properties(line_edit_tests PROPERTIES LABELS ${line_edit_tests_label}
        SKIP_REGULAR_EXPRESSION "line_edit_tests skipped: ")
elseif(SPHERE_HAVE_HISTEDIT)
    list(APPEND suites line_edit_tests)
endif()
include(ExternalProject)
set(host_build ${CMAKE_CURRENT_BINARY_DIR}/host)
list(TRANSFORM suites PREPEND ${host_build}/ OUTPUT_VARIABLE suite_programs)
ExternalProject_Add(terminal_suites
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/../host
    BINARY_DIR ${host_build}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Debug -DSPHERE_WERROR=${SPHERE_WERROR} -DSPHERE_LOCALE_DIR=${locale_dir}
        -DSPHERE_EMULATOR=${SPHERE_QEMU} -DSPHERE_EMULATOR_LD_PREFIX=${SPHERE_QEMU_LD_PREFIX}
        -DSPHERE_TARGET_PROGRAM=$<TARGET_FILE:sphere>
        -DSPHERE_HIDE_LIBEDIT=${hide_libedit} -DSPHERE_HIDE_UNVERSIONED_LIBEDIT=${hide_unversioned_libedit}
        -DSPHERE_TARGET_WITHOUT_GCONV_MODULES=${SPHERE_TARGET_WITHOUT_GCONV_MODULES}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${suite_programs}
    INSTALL_COMMAND "")
add_dependencies(terminal_suites sphere)
if(hide_libedit)
    add_dependencies(terminal_suites hide_libedit hide_unversioned_libedit)
endif()

# Each suite in shards, GoogleTest's own way of splitting it, so that
# they run side by side as the cases of a native build do.
set(shards 4)
math(EXPR last_shard "${shards} - 1")
foreach(suite ${suites})
    foreach(shard RANGE ${last_shard})
        add_test(NAME ${suite}_${shard} COMMAND ${host_build}/${suite})
        set_tests_properties(${suite}_${shard} PROPERTIES
            FIXTURES_REQUIRED locales
            LABELS ${${suite}_label}
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
    endforeach()
endforeach()
