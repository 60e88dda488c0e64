#!/bin/sh
# A compiler that is not installed, as the fuzz preset's clang++ or a cross
# preset's g++-<triplet> is on a machine without the purpose that brings it:
# configuring stops, naming the compiler and what installs it, and the same
# build folder configures once the compiler is there (here, a link to this
# machine's g++ put on PATH under that name).
#   missing_compiler_test.sh SOURCE_DIR GENERATOR
set -eu
source=$1
generator=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
fail() {
    echo "missing_compiler_test: $*" >&2
    exit 1
}

# configureTwice NAME EXPECTED [cmake's options]: the first configure, with
# no compiler NAME, must fail printing EXPECTED; the second, with NAME on
# PATH, must pass in the same folder.
configureTwice() {
    name=$1
    expected=$2
    shift 2
    build=$work/build-$name
    if cmake -S "$source" -B "$build" -G "$generator" -DBUILD_TESTING=OFF "$@" >"$work/log" 2>&1; then
        fail "configured without $name"
    fi
    tr -s ' \n' ' ' <"$work/log" | grep -qF "$expected" || fail "without $name: $(cat "$work/log")"
    # Nothing else goes wrong that would send the reader after another tool.
    [ "$(grep -c 'CMake Error' "$work/log")" = 1 ] || fail "without $name, more errors: $(cat "$work/log")"
    ln -s "$(command -v g++)" "$work/bin/$name"
    ln -sf "$(command -v gcc)" "$work/bin/${name%g++}gcc"
    PATH="$work/bin:$PATH" cmake -S "$source" -B "$build" -G "$generator" -DBUILD_TESTING=OFF "$@" >"$work/log" 2>&1 ||
        fail "with $name installed, the folder the first try left does not configure: $(cat "$work/log")"
}

configureTwice clang++-sphere-missing "The compiler clang++-sphere-missing is not installed: tools/install_packages.sh ci installs it" \
    -DCMAKE_CXX_COMPILER=clang++-sphere-missing
# A cross toolchain of a triplet that no machine has.
cat >"$work/toolchain.cmake" <<TOOLCHAIN
set(SPHERE_TRIPLET sphere-missing-linux-gnu)
set(SPHERE_QEMU_CPU sphere-missing)
set(CMAKE_SYSTEM_PROCESSOR sphere-missing)
include($source/cmake/debian-cross.cmake)
TOOLCHAIN
configureTwice sphere-missing-linux-gnu-g++ "The compiler sphere-missing-linux-gnu-g++ is not installed: tools/install_packages.sh cross installs it (Debian: g++-sphere-missing-linux-gnu)" \
    --toolchain "$work/toolchain.cmake"
echo "missing_compiler_test: a missing compiler is named, and leaves no cache that fails once it is there"
