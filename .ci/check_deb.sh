#!/usr/bin/env bash
# The Debian package as its user meets it: lintian finds no error and no
# warning; dpkg installs it; `sphere` runs from PATH and `man sphere` shows
# the page; dpkg removes every file it brought. Needs root, for dpkg (as a
# user it says so and stops).
#   .ci/check_deb.sh [BUILD_DIR [ARCHITECTURE]]   (default: build/package, this machine's)
# A package of another architecture (a cross build's: arm64, armhf, ...) is
# installed beside this machine's libraries through dpkg's multiarch, with
# that architecture's C library (tools/install_packages.sh cross), and the
# program runs under qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
fail() {
    echo "check_deb: $*" >&2
    exit 1
}
((EUID == 0)) || fail "dpkg installs and removes the package, which needs root: run this as root, or with sudo"
[ -f "$build/CMakeCache.txt" ] || fail "$build is not configured: run cmake --workflow --preset package first"
architecture=${2:-$(dpkg --print-architecture)}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/sphere_${version}_$architecture.deb
[ -f "$deb" ] || fail "$deb is not built: run cmake --workflow --preset package first"
# What runs the installed program: nothing, or qemu-user for the
# architecture (Debian's name -> qemu's).
run=()
if [ "$architecture" != "$(dpkg --print-architecture)" ]; then
    declare -A qemuCpus=([arm64]=aarch64 [armhf]=arm [s390x]=s390x [ppc64el]=ppc64le [i386]=i386)
    run=("qemu-${qemuCpus[$architecture]}-static")
fi
work=$(mktemp -d)
installed=no
cleanup() {
    if [ "$installed" = yes ]; then
        dpkg -r sphere >/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Informational tags are shown, not failed on.
lintian --display-info --fail-on error,warning "$deb"

# The control fields. The library dependencies are computed by
# dpkg-shlibdeps, which finds the C library with its version (libstdc++ and
# libgcc are linked in); libedit is loaded at run time if it is there, so it
# is recommended, never depended on.
[ "$(dpkg-deb --field "$deb" Architecture)" = "$architecture" ] || fail "Architecture: $(dpkg-deb --field "$deb" Architecture)"
depends=$(dpkg-deb --field "$deb" Depends)
[[ $depends =~ (^|, )libc6\ \(\>=\ [0-9.]+\)(,|$) ]] || fail "Depends: $depends"
[[ $depends != *libedit* ]] || fail "Depends: $depends"
[ "$(dpkg-deb --field "$deb" Recommends)" = libedit2 ] || fail "Recommends: $(dpkg-deb --field "$deb" Recommends)"
for field in Section Priority Description; do
    [ -n "$(dpkg-deb --field "$deb" "$field")" ] || fail "no $field field"
done

# Exactly these files, the program stripped, position-independent and, on
# x86, with packed relative relocations (Debian 12's binutils write them for
# x86 alone).
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/files"
printf '%s\n' ./usr/bin/sphere ./usr/share/doc/sphere/changelog.gz ./usr/share/doc/sphere/copyright \
    ./usr/share/man/man1/sphere.1.gz >"$work/expected-files"
diff -u "$work/expected-files" "$work/files"
dpkg-deb --extract "$deb" "$work/root"
file "$work/root/usr/bin/sphere" | grep -q 'pie executable.*, stripped$' || fail "$(file "$work/root/usr/bin/sphere")"
case $architecture in
amd64 | i386)
    readelf --dynamic "$work/root/usr/bin/sphere" | grep -q '(RELR)' || fail "no packed relative relocations"
    ;;
esac
mandoc -Tlint -W warning "$work/root/usr/share/man/man1/sphere.1.gz"
# The notices: the program's own licence, and GCC's runtime exception for
# the libstdc++ and libgcc linked in.
copyright=$work/root/usr/share/doc/sphere/copyright
grep -q '^License: Expat$' "$copyright" || fail "the copyright file lacks the Expat licence"
grep -q 'GCC Runtime Library Exception' "$copyright" || fail "the copyright file does not name GCC's runtime exception"

if dpkg-query --show --showformat='${db:Status-Status}' sphere 2>/dev/null | grep -qx installed; then
    fail "sphere is installed already; remove it first"
fi
# What exists before: after the removal exactly that must be left.
dpkg-deb --contents "$deb" | awk '{ print substr($6, 2) }' | sed 's|/$||' >"$work/paths"
while read -r path; do
    if [ -e "$path" ]; then echo "$path"; fi
done <"$work/paths" >"$work/before"

dpkg -i "$deb"
installed=yes

[ "$(command -v sphere)" = /usr/bin/sphere ] || fail "sphere is not /usr/bin/sphere on PATH"
# As `setsid sphere <file` in the C locale: no terminal, so the key wait ends
# at once with -1 (status 255); the texts of the sample run in UTF-8.
status=0
env -i PATH=/usr/bin:/bin setsid --wait "${run[@]}" "$(command -v sphere)" <tests/harness/sample_input.txt \
    >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 255 ] || fail "sphere ended with status $status, not 255"
cmp tests/harness/sample_transcript.txt "$work/out"
[ ! -s "$work/err" ] || fail "sphere wrote to standard error: $(cat "$work/err")"

# The page man finds for `man sphere`, rendered without a warning.
[ "$(man --where sphere)" = /usr/share/man/man1/sphere.1.gz ] || fail "man finds $(man --where sphere)"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings sphere >"$work/page" 2>"$work/man-err"
[ ! -s "$work/man-err" ] || fail "man: $(cat "$work/man-err")"
grep -q '^ *sphere - volume and surface area of two spheres$' "$work/page" || fail "the page lacks its NAME line"
grep -q "^sphere $version  *[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]  *SPHERE(1)\$" "$work/page" || fail "the page's footer lacks sphere $version and its date"
# In the C locale man formats for ASCII, which has no Cyrillic letters: the
# page says in English what the dialogue shows, and drops no character. (The
# page itself: `man sphere` could show the page formatted above, which man
# keeps in its cache.)
LC_ALL=C MANWIDTH=80 man --warnings --local-file /usr/share/man/man1/sphere.1.gz >"$work/page" 2>"$work/man-err"
[ ! -s "$work/man-err" ] || fail "man in the C locale: $(cat "$work/man-err")"
grep -q '^ *\[Enter the coordinates of the centre\]  *1 2 3$' "$work/page" || fail "the C locale's page lacks the dialogue"
# man keeps the page as the first reader's locale formatted it
# (/var/cache/man/cat1), and shows it, recoded, to the readers of every other:
# whichever came first, the other still reads what the dialogue's texts mean.
cached=/var/cache/man/cat1/sphere.1.gz
for order in "C.UTF-8 C" "C C.UTF-8"; do
    read -r first second <<<"$order"
    rm -f "$cached"
    LC_ALL=$first MANWIDTH=80 man sphere >/dev/null 2>&1
    [ -f "$cached" ] || fail "man kept no page in $cached, so its readers in other locales go unchecked"
    LC_ALL=$second MANWIDTH=80 man sphere >"$work/page" 2>&1
    grep -q '^ *\[Enter the coordinates of the centre\]  *1 2 3$' "$work/page" ||
        fail "the page formatted in $first and kept, read in $second, lacks the dialogue in English"
done
rm -f "$cached"

dpkg -r sphere
installed=no
state=$(dpkg-query --show --showformat='${db:Status-Status}' sphere 2>/dev/null || true)
[ -z "$state" ] || [ "$state" = not-installed ] || fail "after dpkg -r the package is $state"
while read -r path; do
    if [ -e "$path" ]; then echo "$path"; fi
done <"$work/paths" >"$work/after"
diff -u "$work/before" "$work/after" || fail "dpkg -r left these behind (+) or took these away (-)"
echo "check_deb: $deb is good"
