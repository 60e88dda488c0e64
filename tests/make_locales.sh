#!/bin/sh
# Generates the locales the terminal tests run in (the Russian ones, and a
# Chinese one for GB18030) into a private folder (no root needed):
# LOCPATH=DIR makes the C library look there. A locale already there is kept
# only if it is whole; a failed generation fails the script, naming what is
# missing, rather than leave a folder the tests would puzzle over.
#   make_locales.sh DIR [--big-endian]
# --big-endian makes them for a big-endian machine's C library (a cross
# build's tests), which reads no other, and adds its C.UTF-8: the system's
# is the host's, of the host's byte order.
set -eu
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

for charmap in UTF-8 KOI8-R CP1251 IBM866 ISO-8859-5; do
    generate ru_RU "$charmap" "ru_RU.$charmap"
done
# A multi-byte character set other than UTF-8.
generate zh_CN GB18030 zh_CN.GB18030
if [ -n "$byteOrder" ]; then
    generate C UTF-8 C.UTF-8
fi
