#!/bin/sh
# Generates the locales the terminal tests run in (the Russian ones, the
# Ukrainian KOI8-U one, and a Chinese one for GB18030) into a private folder (no root needed):
# LOCPATH=DIR makes the C library look there. A locale already there is kept
# only if it is whole; a failed generation fails the script, naming what is
# missing, rather than leave a folder the tests would puzzle over.
#   make_locales.sh DIR [--big-endian]
#                             makes them in DIR; --big-endian makes them for
#                             a big-endian machine's C library (a cross
#                             build's tests), which reads no other, and adds
#                             its C.UTF-8: the system's is the host's, of the
#                             host's byte order
#   make_locales.sh --check   only checks that localedef and the sources and
#                             charmaps it would make them from are there
set -eu

# SOURCE.CHARMAP: the Russian locales, and a Chinese one for GB18030 (a
# multi-byte character set other than UTF-8).
locales="ru_RU.UTF-8 ru_RU.KOI8-R ru_RU.CP1251 ru_RU.IBM866 ru_RU.ISO-8859-5 ru_RU.MAC-CYRILLIC uk_UA.KOI8-U zh_CN.GB18030"

# Where localedef looks, as it says itself: I18NPATH's folders first, then
# its own.
check() {
    if ! command -v localedef >/dev/null; then
        echo "make_locales: localedef is not on PATH" >&2
        exit 1
    fi
    help=$(LC_ALL=C localedef --help)
    charmapDir=$(printf '%s\n' "$help" | sed -n 's/^System.s directory for character maps : //p')
    localePath=$(printf '%s\n' "$help" | sed -n 's/^[[:space:]]*locale path *: //p')
    sources=
    charmaps=
    for locale in $locales; do
        source=${locale%%.*}
        charmap=${locale#*.}
        sourceFound=no
        charmapFound=no
        for folder in $(echo "${I18NPATH-}:$localePath" | tr ':' ' '); do
            [ -f "$folder/locales/$source" ] && sourceFound=yes
            [ -f "$folder/charmaps/$charmap" ] || [ -f "$folder/charmaps/$charmap.gz" ] && charmapFound=yes
        done
        [ -f "$charmapDir/$charmap" ] || [ -f "$charmapDir/$charmap.gz" ] && charmapFound=yes
        if [ $sourceFound = no ] && [ "${sources#* "$source" }" = "$sources" ]; then
            sources="$sources $source "
        fi
        [ $charmapFound = yes ] || charmaps="$charmaps $charmap "
    done
    if [ -n "$sources$charmaps" ]; then
        # Unquoted: the lists' spaces collapse into one.
        echo "make_locales: localedef cannot find these locale sources and charmaps:" $sources $charmaps >&2
        exit 1
    fi
}
if [ "$1" = --check ]; then
    check
    exit 0
fi

dir=$1
byteOrder=${2-}
case $byteOrder in
'' | --big-endian) ;;
*)
    echo "make_locales: unknown option $byteOrder" >&2
    exit 2
    ;;
esac
mkdir -p "$dir"

# What the C library loads for LC_ALL; a folder without one of them is no
# locale (an earlier localedef that failed leaves an empty folder).
isWhole() {
    for category in CTYPE NUMERIC TIME COLLATE MONETARY MESSAGES/SYS_LC_MESSAGES PAPER NAME ADDRESS \
        TELEPHONE MEASUREMENT IDENTIFICATION; do
        [ -f "$1/LC_$category" ] || return 1
    done
}

# generate SOURCE CHARMAP NAME: made in a folder of its own, moved into place
# only when whole.
generate() {
    [ -d "$dir/$3" ] && isWhole "$dir/$3" && return
    work=$dir/.$3.new
    rm -rf "$dir/$3" "$work"
    # -c: some charmaps lack a few characters of the locale; localedef then
    # warns, and ends with 1 though it wrote the locale.
    status=0
    localedef -c $byteOrder -i "$1" -f "$2" "$work" >"$dir/.$3.log" 2>&1 || status=$?
    if [ "$status" -gt 1 ] || ! isWhole "$work"; then
        tail -n 5 "$dir/.$3.log" >&2
        echo "make_locales: localedef could not make $3 (status $status); it needs the" \
            "locale sources and charmaps of the Debian package locales" >&2
        rm -rf "$work"
        exit 1
    fi
    mv "$work" "$dir/$3"
    rm -f "$dir/.$3.log"
}

for locale in $locales; do
    generate "${locale%%.*}" "${locale#*.}" "$locale"
done
if [ -n "$byteOrder" ]; then
    generate C UTF-8 C.UTF-8
fi
