#!/usr/bin/env bash
# Installs the Debian packages that a purpose needs and this machine lacks.
#   tools/install_packages.sh [build | test | package | ci | bench | cross]   (default: build)
# Each of the first four purposes adds to the one before it:
#   build    build and run the program, and read its man page
#   test     every test (tests/run_all.sh): the Linux suite, and the Windows
#            build under Wine
#   package  the Debian package, the Windows archive and their checks
#   ci       the rest of .ci/run: the sanitizers, the fuzzer, the format and
#            clang-tidy checks, the cross builds it tests and packages (every
#            architecture's, as cross)
# bench adds to build what bench/run.sh needs, and cross what the cross
# builds of every architecture need (their presets) with their tests.
# apt-get update and install run only when a package is missing; as a user,
# through sudo. Without apt-get it names the packages and fails.
set -euo pipefail

# g++ and CMake with Ninja; libedit's header for editing the answers (the
# library itself is loaded at run time); man, to read the page.
buildPackages=(cmake ninja-build g++ libedit-dev man-db)
# GoogleTest; localedef and the locale sources the tests generate their
# locales from; libvterm (found through pkg-config) to render the screen; the
# Windows build: mingw-w64, GoogleTest's sources to build for it, Wine;
# ncurses-term, the terminfo entries of the terminals whose keys are tried.
testPackages=(libgtest-dev locales pkg-config libvterm-dev ncurses-term g++-mingw-w64-x86-64 googletest wine wine64)
# lintian; dpkg-shlibdeps (dpkg-dev) and file for the package's dependencies;
# mandoc for the page; readelf, objcopy and strings (binutils); zip, which
# writes the archive, and unzip; wrestool (icoutils) for the Windows version
# information; diffoscope, which shows how two builds differ.
packagePackages=(dpkg-dev file lintian mandoc binutils zip unzip icoutils diffoscope-minimal)
# clang for the fuzzer, its sanitizer and libFuzzer runtime (named after its
# version, below), clang-format and clang-tidy; git lists the files to check;
# yamllint for the hosted CI's workflow.
ciPackages=(clang clang-format clang-tidy git yamllint)
# callgrind, which counts the instructions; localedef and the locale sources
# for the Russian locales it measures in.
benchPackages=(valgrind locales)
# The cross builds' tests on the host: GoogleTest (its sources, built for the
# target, and the host's, for the terminal suites), the locales, libvterm,
# the terminfo entries of the terminals whose keys are tried; qemu-user's
# static build runs the target's programs.
crossPackages=(libgtest-dev googletest locales pkg-config libvterm-dev ncurses-term qemu-user-static)
# Of each architecture, from Debian's multiarch: what the program and its
# tests load (the C library with its gconv modules, libedit with what it
# needs, libstdc++ for the tests). A library that is also installed for this
# machine must be of the same version.
crossLibraries=(libc6 libgcc-s1 libstdc++6 libedit2 libbsd0 libmd0 libtinfo6)

fail() {
    echo "install_packages: $*" >&2
    exit 1
}

# Debian's name of an architecture -> the GNU triplet of its cross compiler.
declare -A triplets=([arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf [s390x]=s390x-linux-gnu
    [ppc64el]=powerpc64le-linux-gnu [i386]=i686-linux-gnu [riscv64]=riscv64-linux-gnu)

purpose=${1:-build}
wanted=("${buildPackages[@]}")
# The architectures whose cross builds the purpose needs.
architectures=()
case $purpose in
build) ;;
test) wanted+=("${testPackages[@]}") ;;
package) wanted+=("${testPackages[@]}" "${packagePackages[@]}") ;;
ci)
    wanted+=("${testPackages[@]}" "${packagePackages[@]}" "${ciPackages[@]}" "${crossPackages[@]}")
    wanted+=("g++-${triplets[riscv64]}")
    architectures=(arm64 armhf s390x ppc64el i386)
    ;;
bench) wanted+=("${benchPackages[@]}") ;;
cross)
    # riscv64 has its cross compiler's own libraries alone: Debian 12 has no
    # riscv64 libraries for multiarch.
    wanted+=("${crossPackages[@]}" "g++-${triplets[riscv64]}")
    architectures=(arm64 armhf s390x ppc64el i386)
    ;;
*) fail "no purpose '$purpose': build, test, package, ci, bench or cross" ;;
esac
for architecture in "${architectures[@]}"; do
    wanted+=("g++-${triplets[$architecture]}")
done

isInstalled() {
    [[ $(dpkg-query --show --showformat='${db:Status-Status}' "$1" 2>/dev/null) == installed ]]
}

asRoot=()
if ((EUID != 0)); then
    asRoot=(sudo)
fi
updated=no

# Installs those of the named packages that are not installed yet.
installMissing() {
    local missing=() package
    for package in "$@"; do
        if ! isInstalled "$package" && [[ " ${missing[*]} " != *" $package "* ]]; then
            missing+=("$package")
        fi
    done
    if ((${#missing[@]} == 0)); then
        return
    fi
    if ! command -v apt-get >/dev/null; then
        fail "no apt-get here; install these Debian packages (or your system's own): ${missing[*]}"
    fi
    if ((${#asRoot[@]} > 0)) && ! command -v sudo >/dev/null; then
        fail "installing ${missing[*]} needs root: run this as root, or install sudo"
    fi
    echo "install_packages: installing ${missing[*]}"
    if [[ $updated == no ]]; then
        "${asRoot[@]}" apt-get update
        updated=yes
    fi
    "${asRoot[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

installMissing "${wanted[@]}"

# The libraries of other architectures: dpkg must know the architecture
# first (and apt then read its package lists), and a library installed for
# this machine too is asked for in the same version.
foreign=()
for architecture in "${architectures[@]}"; do
    for library in "${crossLibraries[@]}"; do
        if ! isInstalled "$library:$architecture"; then
            foreign+=("$library:$architecture")
        fi
    done
done
if ((${#foreign[@]} > 0)); then
    known=$(dpkg --print-foreign-architectures)
    for architecture in "${architectures[@]}"; do
        if ! grep -qx "$architecture" <<<"$known"; then
            "${asRoot[@]}" dpkg --add-architecture "$architecture"
            updated=no
        fi
    done
    # This machine's own, by its architecture: once dpkg knows others, a
    # name alone means the package of every architecture.
    native=$(dpkg --print-architecture)
    versioned=()
    for package in "${foreign[@]}"; do
        if isInstalled "${package%:*}:$native"; then
            package+="=$(dpkg-query --show --showformat='${Version}' "${package%:*}:$native")"
        fi
        versioned+=("$package")
    done
    installMissing "${versioned[@]}"
fi
if [[ $purpose == ci ]]; then
    clangVersion=$(clang -dumpversion)
    installMissing "libclang-rt-${clangVersion%%.*}-dev"
fi
