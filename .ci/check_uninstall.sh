#!/usr/bin/env bash
# `cmake --install` and the uninstall target, as the README shows them: the
# install goes to /usr/local (here under a DESTDIR) and to a prefix given, and
# the uninstall target removes every file it put there, and the doc folder;
# an uninstall that finds a file gone fails, and so does a user's install
# that could not list what it installed.
#   .ci/check_uninstall.sh [BUILD_DIR]     (default: build/package, a release build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
fail() {
    echo "check_uninstall: $*" >&2
    exit 1
}
[ -f "$build/CMakeCache.txt" ] || fail "$build is not configured: run cmake --workflow --preset package first"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# installAndRemove ROOT PREFIX [cmake --install's options]: installs, checks
# that the program, its page, copyright and changelog are in PREFIX (a folder
# under ROOT), uninstalls, and checks that no file and no doc folder is left
# under ROOT.
installAndRemove() {
    local root=$1 prefix=$2
    shift 2
    cmake --install "$build" "$@" >"$work/log"
    local file
    for file in bin/sphere share/man/man1/sphere.1.gz share/doc/sphere/copyright share/doc/sphere/changelog.gz; do
        [ -f "$prefix/$file" ] || fail "cmake --install $* put no $prefix/$file"
    done
    cmake --build "$build" --target uninstall >"$work/log"
    local left
    left=$(find "$root" ! -type d)
    [ -z "$left" ] || fail "the uninstall target left $left"
    [ ! -e "$prefix/share/doc/sphere" ] || fail "the uninstall target left $prefix/share/doc/sphere"
}

# The default prefix, /usr/local, as root would install it.
DESTDIR=$work/root installAndRemove "$work/root" "$work/root/usr/local"
# A prefix of the user's own, which needs no root.
installAndRemove "$work/prefix" "$work/prefix" --prefix "$work/prefix"

# Uninstalled again: nothing from this build is in place, and it says so
# and fails.
if cmake --build "$build" --target uninstall >"$work/log" 2>&1; then
    fail "a second uninstall passed: $(cat "$work/log")"
fi
tr -s ' \n' ' ' <"$work/log" | grep -q 'nothing installed from this build is in place' || fail "a second uninstall: $(cat "$work/log")"

# A file removed by other means: the rest goes, and the uninstall fails,
# naming it.
cmake --install "$build" --prefix "$work/prefix" >"$work/log"
rm "$work/prefix/share/man/man1/sphere.1.gz"
if cmake --build "$build" --target uninstall >"$work/log" 2>&1; then
    fail "the uninstall passed with a file gone: $(cat "$work/log")"
fi
grep -q "^ *$work/prefix/share/man/man1/sphere.1.gz$" "$work/log" || fail "the file gone is not named: $(cat "$work/log")"
left=$(find "$work/prefix" ! -type d)
[ -z "$left" ] || fail "with a file gone, the uninstall target left $left"

# An install as root leaves the manifest root's: a user's install from the
# same build stops before it installs anything, saying what to do. (Run as
# root, the user is nobody; where nobody cannot read the build, as in a clone
# in root's own home, that is not checked, and it says so.)
asNobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
if ((EUID == 0)) && ! "${asNobody[@]}" test -r "$(realpath "$build")/cmake_install.cmake"; then
    echo "check_uninstall: nobody cannot read $build here: a user's install over root's manifest is not checked"
elif ((EUID == 0)); then
    DESTDIR=$work/root cmake --install "$build" >"$work/log"
    userPrefix=$(mktemp -d)
    chown 65534 "$userPrefix"
    status=0
    "${asNobody[@]}" cmake --install "$build" --prefix "$userPrefix" >"$work/log" 2>&1 || status=$?
    left=$(find "$userPrefix" -mindepth 1)
    rm -rf "$userPrefix"
    ((status != 0)) || fail "a user's install over root's manifest passed: $(cat "$work/log")"
    tr -s ' \n' ' ' <"$work/log" | grep -q 'Nothing was installed' || fail "a user's install over root's manifest: $(cat "$work/log")"
    [ -z "$left" ] || fail "a user's install over root's manifest installed $left"
    DESTDIR=$work/root cmake --build "$build" --target uninstall >"$work/log"
fi
echo "check_uninstall: the uninstall target removes what cmake --install put in place"
