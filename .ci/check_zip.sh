#!/usr/bin/env bash
# The Windows archive as its user meets it: unpacked, it holds the program,
# the README, the licence and the notices of the libraries linked in, in one
# folder; sphere.exe carries its version information, and passes the
# Windows end-to-end tests under Wine. The tests are a Linux program that the
# Windows test build (the `windows` workflow) makes, which must be built first.
#   .ci/check_zip.sh [BUILD_DIR [TESTS_BUILD]]   (default: build/windows-package build/windows/tests)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows-package}
tests=${2:-build/windows/tests}
driver=$tests/windows/host/wine_tests
probe=$tests/windows/console_mode_probe.exe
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
[ -f "$probe" ] || fail "$probe is not built: run cmake --workflow --preset windows first"

work=$(mktemp -d)
wine=$(command -v wine64 || command -v wine)
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
cleanup() {
    if [ -d "$WINEPREFIX" ]; then
        tests/windows/wine_prefix.sh "$wine" stop
    fi
    rm -rf "$work"
}
trap cleanup EXIT

unzip -Z1 "$zip" | sort >"$work/files"
printf '%s\n' "$top/LICENSE" "$top/README.txt" "$top/THIRD-PARTY.txt" "$top/sphere.exe" >"$work/expected-files"
diff -u "$work/expected-files" "$work/files"
unzip -q "$zip" -d "$work"
exe=$work/$top/sphere.exe
file "$exe" | grep -q 'PE32+ executable (console) x86-64' || fail "$(file "$exe")"
for text in README.txt LICENSE THIRD-PARTY.txt; do
    file "$work/$top/$text" | grep -q 'with CRLF line terminators' || fail "$text: $(file "$work/$top/$text")"
done
cmp <(tr -d '\r' <"$work/$top/LICENSE") LICENSE
cmp <(tr -d '\r' <"$work/$top/README.txt") <(sed "s/@PROJECT_VERSION@/$version/" packaging/README.windows.txt)

# The notices that the licences of winpthreads and of the mingw-w64 runtime
# ask to go with the program, each as Debian's mingw-w64 package has it: its
# copyright line and every line of its licence's text.
copyright=/usr/share/doc/mingw-w64-x86-64-dev/copyright
tr -d '\r' <"$work/$top/THIRD-PARTY.txt" >"$work/notices"
licenceText() {
    awk -v name="$1" '$0 == "License: " name { on = 1; next }
        on && /^ / { body = 1; line = substr($0, 2); if (line == ".") line = ""; print line; next }
        body { exit }
        { on = 0 }' "$copyright"
}
for notice in 'mingw-w64-libraries/winpthreads/*:expat' \
    'mingw-w64-libraries/winpthreads/include/pthread.h:BSD-3-clause-Lockless' \
    '*:ZPL-2.1' 'mingw-w64-crt/gdtoa/*:Lucent' 'mingw-w64-crt/gdtoa/qnan.c:David-Gay'; do
    files=${notice%%:*} licence=${notice#*:}
    holder=$(awk -v files="$files" '$0 == "Files: " files { on = 1; next }
        on && /^Copyright: / { print substr($0, 12); exit }' "$copyright")
    [ -n "$holder" ] || fail "$copyright names no holder for $files"
    grep -qxF "Copyright (c) $holder" "$work/notices" || fail "THIRD-PARTY.txt lacks Copyright (c) $holder"
    [ -n "$(licenceText "$licence")" ] || fail "$copyright has no text for the licence $licence"
    licenceText "$licence" | while read -r line; do
        grep -qF -- "$line" "$work/notices" || fail "THIRD-PARTY.txt lacks, of $licence: $line"
    done
done
grep -q 'GCC Runtime Library Exception' "$work/notices" || fail "THIRD-PARTY.txt does not name GCC's runtime exception"

# The version information Explorer shows: each string next to its value, and
# the numeric version after the fixed part's signature (0xFEEF04BD).
wrestool -x --raw --type=16 "$exe" >"$work/version.res" || fail "sphere.exe has no version resource"
strings --encoding=l --bytes=2 "$work/version.res" >"$work/version-strings"
IFS=. read -r major minor patch _ <<<"$version.0.0"
for pair in "ProductName=sphere" "FileVersion=$version" "ProductVersion=$version" \
    "FileDescription=$(sed -n 's/^set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")" \
    "LegalCopyright=Copyright $(sed -n 's/^Copyright: //p' packaging/copyright | head -n 1); MIT licence, see LICENSE" \
    "OriginalFilename=sphere.exe"; do
    key=${pair%%=*} value=${pair#*=}
    awk -v key="$key" -v value="$value" 'previous == key && $0 == value { found = 1 } { previous = $0 } END { exit !found }' \
        "$work/version-strings" || fail "the version information lacks $key \"$value\": $(tr '\n' '|' <"$work/version-strings")"
done
word() { printf '%02x%02x' $(($1 & 255)) $(($1 >> 8)); }
fixed=bd04effe00000100$(word "$minor")$(word "$major")$(word 0)$(word "$patch")
od -An -tx1 -v "$work/version.res" | tr -d ' \n' | grep -q "$fixed" || fail "the fixed version is not $major.$minor.$patch.0"

# The Russian locales the tests give Wine, where the driver looks for them.
tests/locales/make_locales.sh "$tests/locales/generated"
tests/windows/wine_prefix.sh "$wine" start
SPHERE_EXE=$exe PROBE_EXE=$probe WINE=$wine "$driver"
echo "check_zip: $zip is good"
