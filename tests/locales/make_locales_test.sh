#!/bin/sh
# make_locales.sh against a stand-in localedef: a failed generation fails the
# script and names the package, a folder that is not a whole locale is made
# again, a whole one is kept, and localedef's warnings (status 1) with a
# whole locale written are no failure; the check finds missing sources and
# charmaps where localedef says it looks.
#   make_locales_test.sh MAKE_LOCALES
set -eu
makeLocales=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# localedef --help names $I18N as where it looks for sources and charmaps.
# localedef -c -i SOURCE -f CHARMAP DIR, as the real one behaves: with
# LOCALEDEF_FAILS it leaves an empty folder and ends with 4; otherwise it
# writes every category and ends with 1, as after warnings.
cat >"$work/bin/localedef" <<'STANDIN'
#!/bin/sh
if [ "$1" = --help ]; then
    printf '%s\n' "System's directory for character maps : $I18N/charmaps" \
        "		       repertoire maps: $I18N/repertoiremaps" "		       locale path    : /usr/lib/locale:$I18N"
    exit 0
fi
for out; do :; done
echo "$out" >>"$CALLS"
mkdir -p "$out"
if [ -n "${LOCALEDEF_FAILS-}" ]; then
    echo "[error] cannot open locale definition file" >&2
    exit 4
fi
mkdir -p "$out/LC_MESSAGES"
touch "$out/LC_MESSAGES/SYS_LC_MESSAGES"
for category in CTYPE NUMERIC TIME COLLATE MONETARY PAPER NAME ADDRESS TELEPHONE MEASUREMENT IDENTIFICATION; do
    touch "$out/LC_$category"
done
exit 1
STANDIN
chmod +x "$work/bin/localedef"
fail() {
    echo "make_locales_test: $*" >&2
    exit 1
}
run() {
    : >"$work/calls"
    PATH="$work/bin:$PATH" CALLS="$work/calls" "$makeLocales" "$work/locales" >"$work/output" 2>&1
}
check() {
    PATH="$work/bin:$PATH" I18N="$work/i18n" "$makeLocales" --check >"$work/output" 2>&1
}

# The check: no sources or charmaps where localedef looks, and it fails,
# naming them; all there, and it passes; one charmap gone, and it names that.
mkdir -p "$work/i18n/locales" "$work/i18n/charmaps"
if check; then
    fail "the check passed without the locale sources"
fi
grep -q 'ru_RU uk_UA zh_CN UTF-8 KOI8-R CP1251 IBM866 ISO-8859-5 MAC-CYRILLIC KOI8-U GB18030$' "$work/output" ||
    fail "the check does not name what is missing: $(cat "$work/output")"
touch "$work/i18n/locales/ru_RU" "$work/i18n/locales/uk_UA" "$work/i18n/locales/zh_CN"
for charmap in UTF-8 KOI8-R CP1251 IBM866 ISO-8859-5 MAC-CYRILLIC KOI8-U GB18030; do
    touch "$work/i18n/charmaps/$charmap.gz"
done
check || fail "the check failed with every source there: $(cat "$work/output")"
rm "$work/i18n/charmaps/KOI8-R.gz"
if check; then
    fail "the check passed without the charmap KOI8-R"
fi
grep -q 'charmaps: KOI8-R$' "$work/output" || fail "the check does not name KOI8-R alone: $(cat "$work/output")"

# localedef fails: so does the script, naming the package, and it leaves no
# folder under a locale's name.
if LOCALEDEF_FAILS=1 run; then
    fail "a failed localedef passed"
fi
grep -q 'package locales' "$work/output" || fail "the failure does not name the package: $(cat "$work/output")"
[ -z "$(ls "$work/locales")" ] || fail "a failed localedef left $(ls "$work/locales")"

# Warnings only: every locale is made, and the script passes.
run || fail "warnings failed the script: $(cat "$work/output")"
[ "$(wc -l <"$work/calls")" -eq 8 ] || fail "made $(cat "$work/calls")"
[ "$(ls "$work/locales" | wc -l)" -eq 8 ] || fail "the folder holds $(ls -A "$work/locales")"

# Whole locales are kept; an empty folder, as an earlier failed localedef
# left it, is made again.
rm -r "$work/locales/ru_RU.KOI8-R"
mkdir "$work/locales/ru_RU.KOI8-R"
rm "$work/locales/zh_CN.GB18030/LC_TIME"
run || fail "the second run failed: $(cat "$work/output")"
printf '%s\n' "$work/locales/.ru_RU.KOI8-R.new" "$work/locales/.zh_CN.GB18030.new" >"$work/expected"
diff -u "$work/expected" "$work/calls" || fail "not just the two broken locales were made again"
[ -f "$work/locales/ru_RU.KOI8-R/LC_CTYPE" ] || fail "ru_RU.KOI8-R was not made again"
[ -f "$work/locales/zh_CN.GB18030/LC_TIME" ] || fail "zh_CN.GB18030 was not made again"
echo "make_locales_test: passed"
