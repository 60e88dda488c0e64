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
# through sudo. Without apt-get it names the packages and fails. While
# another apt or dpkg holds its lock (automatic updates at boot, another
# install), it waits for it, up to SPHERE_APT_LOCK_WAIT seconds (600).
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
lockWait=${SPHERE_APT_LOCK_WAIT:-600}
# Options for every apt-get install: the pins, below, when there are any.
aptOptions=(-o "DPkg::Lock::Timeout=$lockWait")

needsApt() {
    if ! command -v apt-get >/dev/null; then
        fail "no apt-get here; install these Debian packages (or your system's own): $*"
    fi
    if ((${#asRoot[@]} > 0)) && ! command -v sudo >/dev/null; then
        fail "installing $* needs root: run this as root, or install sudo"
    fi
}

# apt-get update, once. apt waits for dpkg's lock when told to, but not for
# the lock of its package lists: that one is waited for here.
update() {
    if [[ $updated == yes ]]; then
        return
    fi
    local deadline=$((SECONDS + lockWait)) errors status
    errors=$(mktemp)
    while true; do
        status=0
        "${asRoot[@]}" apt-get update 2>"$errors" || status=$?
        cat "$errors" >&2
        if ((status == 0)); then
            break
        fi
        if ! grep -q 'Could not get lock' "$errors" || ((SECONDS >= deadline)); then
            rm -f "$errors"
            fail "apt-get update failed (status $status)"
        fi
        echo "install_packages: another apt holds the lock of the package lists; waiting" >&2
        sleep 5
    done
    rm -f "$errors"
    updated=yes
}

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
    needsApt "${missing[@]}"
    echo "install_packages: installing ${missing[*]}"
    update
    "${asRoot[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        "${aptOptions[@]}" "${missing[@]}"
}

# The libraries of other architectures.
foreign=()
for architecture in "${architectures[@]}"; do
    for library in "${crossLibraries[@]}"; do
        if ! isInstalled "$library:$architecture"; then
            foreign+=("$library:$architecture")
        fi
    done
done

# The versions apt offers of PACKAGE:ARCHITECTURE, one a line.
versionsOf() {
    apt-cache madison "$1" | awk -F' [|] ' '{ print $2 }'
}

# The version of LIBRARY to install for every architecture of the purpose and
# for this machine: a Multi-Arch: same library is one version on all of
# them. The version installed here, if every other architecture has it;
# else the newest that all of them have (an update from a suite that leaves
# out an architecture, as bookworm-security does s390x, has none).
commonVersion() {
    local library=$1 installed=() candidates version architecture
    if isInstalled "$library:$native"; then
        installed=("$(dpkg-query --show --showformat='${Version}' "$library:$native")")
    fi
    candidates=$(versionsOf "$library:$native")
    for architecture in "${architectures[@]}"; do
        candidates=$(grep -Fx -f <(versionsOf "$library:$architecture") <<<"$candidates" || true)
    done
    if ((${#installed[@]} > 0)) && grep -Fxq "${installed[0]}" <<<"$candidates"; then
        echo "${installed[0]}"
        return
    fi
    local newest=
    for version in $candidates; do
        if [[ -z $newest ]] || dpkg --compare-versions "$version" gt "$newest"; then
            newest=$version
        fi
    done
    if [[ -z $newest ]]; then
        local offered=()
        for architecture in "$native" "${architectures[@]}"; do
            offered+=("$architecture: $(versionsOf "$library:$architecture" | tr '\n' ' ')")
        done
        fail "no version of $library is offered for every architecture, so the cross libraries cannot be installed beside this machine's (${offered[*]})"
    fi
    echo "$newest"
}

# The source package a binary package is built from. Its record is read to
# the end: a reader that stopped early would end apt-cache by SIGPIPE.
sourceOf() {
    apt-cache show --no-all-versions "$1" |
        awk -v name="${1%:*}" '/^Source:/ && !source { source = $2 } END { print source ? source : name }'
}

# Whether any of the named packages is not installed yet.
anyMissing() {
    local package
    for package in "$@"; do
        if ! isInstalled "$package"; then
            return 0
        fi
    done
    return 1
}

# Every package built from the same source as a cross library, of every
# architecture, is pinned to the version they all share for the installs
# that follow: installing g++ would otherwise bring this machine's C library
# to a version the others lack. A package installed here at another
# version is brought to that one first.
pinCrossLibraries() {
    local architecture known library version source moved=() pinnedSources=() package packageSource packageVersion
    # dpkg must know the architecture first, and apt then read its package
    # lists.
    needsApt "${foreign[@]}"
    known=$(dpkg --print-foreign-architectures)
    for architecture in "${architectures[@]}"; do
        if ! grep -qx "$architecture" <<<"$known"; then
            "${asRoot[@]}" dpkg --add-architecture "$architecture"
            updated=no
        fi
    done
    update
    native=$(dpkg --print-architecture)
    pins=$(mktemp)
    trap 'rm -f "$pins"' EXIT
    for library in "${crossLibraries[@]}"; do
        version=$(commonVersion "$library")
        source=$(sourceOf "$library:$native")
        if [[ " ${pinnedSources[*]} " == *" $source "* ]]; then
            continue
        fi
        pinnedSources+=("$source")
        printf 'Package: src:%s:any\nPin: version %s\nPin-Priority: 1001\n\n' "$source" "$version" >>"$pins"
        while read -r package packageSource packageVersion; do
            if [[ $packageSource == "$source" && $packageVersion != "$version" ]]; then
                echo "install_packages: $package goes from $packageVersion to $version, which every architecture has"
                moved+=("$package")
            fi
        done < <(dpkg-query --show --showformat='${db:Status-Status} ${binary:Package} ${source:Package} ${Version}\n' |
            sed -n 's/^installed //p')
    done
    chmod a+r "$pins"
    aptOptions+=(-o "Dir::Etc::Preferences=$pins" --allow-downgrades)
    if ((${#moved[@]} > 0)); then
        "${asRoot[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
            "${aptOptions[@]}" "${moved[@]}"
    fi
}

if ((${#foreign[@]} > 0)) || { ((${#architectures[@]} > 0)) && anyMissing "${wanted[@]}"; }; then
    pinCrossLibraries
fi

installMissing "${wanted[@]}" "${foreign[@]}"
if [[ $purpose == ci ]]; then
    clangVersion=$(clang -dumpversion)
    installMissing "libclang-rt-${clangVersion%%.*}-dev"
fi
