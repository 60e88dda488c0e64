#!/usr/bin/env bash
# The same sources give the same packages: each package preset is built a
# second time, in a folder of its own, later, in another time zone and
# under another umask, and its packages must be the same bytes as the first
# build's (build/PRESET, which .ci/run has made already). Any difference is
# shown with diffoscope.
#   .ci/check_reproducible.sh [PRESET...]   (default: every package preset,
#                                            each of which .ci/run builds)
set -euo pipefail
cd "$(dirname "$0")/.."
fail() {
    echo "check_reproducible: $*" >&2
    exit 1
}

presets=("$@")
if ((${#presets[@]} == 0)); then
    mapfile -t presets < <(cmake --list-presets=package | sed -n 's/^  "\([^"]*\)".*/\1/p')
    ((${#presets[@]} > 0)) || fail "cmake --list-presets=package names no package preset"
fi
different=0
for preset in "${presets[@]}"; do
    first=build/$preset
    second=build/$preset-again
    shopt -s nullglob
    packages=("$first"/*.deb "$first"/*.zip)
    shopt -u nullglob
    ((${#packages[@]} > 0)) || fail "$first holds no package: run cmake --workflow --preset $preset first"
    rm -rf "$second"
    mkdir -p "$second"
    log=$second/check_reproducible.log
    (
        umask 077
        # A POSIX time zone string, which needs no tzdata.
        export TZ=JST-9
        cmake --preset "$preset" -B "$second" >"$log"
        cmake --build "$second" >>"$log"
        cd "$second"
        cpack >>check_reproducible.log
    ) || fail "the second build failed; see $log"
    for package in "${packages[@]}"; do
        again=$second/${package##*/}
        if cmp --quiet "$package" "$again"; then
            echo "check_reproducible: $package: built twice, the same bytes ($(sha256sum <"$package" | cut -c1-16)...)"
        else
            echo "check_reproducible: $package and $again differ:" >&2
            diffoscope "$package" "$again" >&2 || true
            different=1
        fi
    done
done
exit "$different"
