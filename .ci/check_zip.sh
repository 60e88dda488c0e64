#!/usr/bin/env bash
# The Windows archive as its user meets it: unpacked, it holds the program,
# the README and the licence in one folder, and that sphere.exe passes the
# Windows end-to-end tests under Wine. The tests are a Linux program that the
# Windows test build (the `windows` workflow) makes, which must be built first.
#   .ci/check_zip.sh [BUILD_DIR [TESTS_BUILD]]   (default: build/windows-package build/windows/tests)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows-package}
tests=${2:-build/windows/tests}
driver=$tests/host/wine_tests
fail() {
    echo "check_zip: $*" >&2
    exit 1
}
[ -f "$build/CMakeCache.txt" ] || fail "$build is not configured: run cmake --workflow --preset windows-package first"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip=$build/sphere-$version-win64.zip
top=sphere-$version-win64
[ -f "$zip" ] || fail "$zip is not built: run cmake --workflow --preset windows-package first"
[ -x "$driver" ] || fail "$driver is not built: run cmake --workflow --preset windows first"
[ -f "$tests/console_mode_probe.exe" ] || fail "$tests/console_mode_probe.exe is not built: run cmake --workflow --preset windows first"

work=$(mktemp -d)
wine=$(command -v wine64 || command -v wine)
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
cleanup() {
    if [ -d "$WINEPREFIX" ]; then
        tests/wine_prefix.sh "$wine" stop
    fi
    rm -rf "$work"
}
trap cleanup EXIT

unzip -Z1 "$zip" | sort >"$work/files"
printf '%s\n' "$top/LICENSE" "$top/README.txt" "$top/sphere.exe" >"$work/expected-files"
diff -u "$work/expected-files" "$work/files"
unzip -q "$zip" -d "$work"
exe=$work/$top/sphere.exe
file "$exe" | grep -q 'PE32+ executable (console) x86-64' || fail "$(file "$exe")"
for text in README.txt LICENSE; do
    file "$work/$top/$text" | grep -q 'with CRLF line terminators' || fail "$text: $(file "$work/$top/$text")"
done
cmp <(tr -d '\r' <"$work/$top/LICENSE") LICENSE
cmp <(tr -d '\r' <"$work/$top/README.txt") <(sed "s/@PROJECT_VERSION@/$version/" packaging/README.windows.txt)

# The Russian locales the tests give Wine, where the driver looks for them.
tests/make_locales.sh "$tests/locales"
tests/wine_prefix.sh "$wine" start
SPHERE_EXE=$exe PROBE_EXE=$tests/console_mode_probe.exe WINE=$wine "$driver"
echo "check_zip: $zip is good"
