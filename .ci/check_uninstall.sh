#!/usr/bin/env bash
# `cmake --install` and the uninstall target, as the README shows them: the
# install goes to /usr/local (here under a DESTDIR) and to a prefix given, and
# the uninstall target removes every file it put there, and the doc folder.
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

# Uninstalled again: nothing is there, and that is no failure.
cmake --build "$build" --target uninstall >"$work/log"
grep -q 'Not there: ' "$work/log" || fail "a second uninstall: $(cat "$work/log")"
echo "check_uninstall: the uninstall target removes what cmake --install put in place"
