#!/bin/sh
# Generates the locales the terminal tests run in (the Russian ones, and a
# Chinese one for GB18030) into a private folder (no root needed):
# LOCPATH=DIR makes the C library look there.
set -eu
dir=$1
mkdir -p "$dir"
for charmap in UTF-8 KOI8-R CP1251 IBM866 ISO-8859-5; do
    [ -d "$dir/ru_RU.$charmap" ] && continue
    # -c: some charmaps lack a few characters of the locale; that is expected.
    localedef -c -i ru_RU -f "$charmap" "$dir/ru_RU.$charmap" || [ -d "$dir/ru_RU.$charmap" ]
done
# A multi-byte character set other than UTF-8.
[ -d "$dir/zh_CN.GB18030" ] || localedef -c -i zh_CN -f GB18030 "$dir/zh_CN.GB18030" || [ -d "$dir/zh_CN.GB18030" ]
