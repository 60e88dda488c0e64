#!/usr/bin/env bash
# Measures the release program with callgrind, in the locales Russian users
# have: instructions for one dialogue without a terminal, for one typed in a
# pseudo-terminal with the line editor and without, and for a long answer;
# beside a plain C program doing the same reads and writes; then key latency
# in a pseudo-terminal and peak memory. Each figure is printed with its
# target; the script fails when one is missed. The programs are built with
# the preset bench (the release build's settings, with the benchmark's tools).
#
# Every run has a clean environment (env -i with PATH, LANG and, typed, TERM):
# the dynamic loader's cost grows with the number of environment variables.
# The locales are taken from the system's locale archive, where locale-gen
# puts them; the missing ones are added there (as root, or through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset bench >/dev/null
build=build/bench
sphere=$build/sphere
baseline=$build/bench/baseline
measure=$build/bench/measure
work=$build/bench
valgrind=$(command -v valgrind)
dialogue=$work/input
printf '1 2 3\n1\n4 5 6\n2\n' >"$dialogue"
# A long answer: 1 MiB of digits, then 1 MiB of blanks before the answers.
longSize=1048576
digits=$work/digits
blanks=$work/blanks
head -c "$longSize" /dev/zero | tr '\0' 1 >"$digits"
{ head -c "$longSize" /dev/zero | tr '\0' ' ' && cat "$dialogue"; } >"$blanks"

utf8=C.UTF-8
koi8r=ru_RU.KOI8-R
cp1251=ru_RU.CP1251
iso88595=ru_RU.ISO-8859-5
cp866=ru_RU.IBM866

# The figures of the program before its character sets were kept as data,
# which the UTF-8 runs must not exceed (the piped one by at most 0.5 %).
utf8Piped=258303
utf8Typed=1379017
utf8Dumb=279465

asRoot=()
if ((EUID != 0)); then
    asRoot=(sudo)
fi

# Adds a locale of ru_RU in CHARMAP to the system's archive unless it is there.
ensureLocale() {
    local name=$1 charmap=$2
    if [[ $(env -i LC_ALL="$name" locale charmap 2>/dev/null) == "$charmap" ]]; then
        return
    fi
    echo "bench: adding the locale $name to the system's locales" >&2
    # -c: the charmap lacks a few characters of the locale; localedef then
    # warns, and ends with 1 though it wrote the locale.
    "${asRoot[@]}" localedef -c -i ru_RU -f "$charmap" "$name" >/dev/null 2>&1 || true
    if [[ $(env -i LC_ALL="$name" locale charmap 2>/dev/null) != "$charmap" ]]; then
        echo "bench: the locale $name could not be made: install the package locales" \
            "(tools/install_packages.sh bench)" >&2
        exit 1
    fi
}

ensureLocale "$koi8r" KOI8-R
ensureLocale "$cp1251" CP1251
ensureLocale "$iso88595" ISO-8859-5
ensureLocale "$cp866" IBM866

collected() {
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$1"
}

# Without a terminal (setsid: no controlling terminal, so the key wait ends
# at once with -1, exit status 255, no failure here): PROGRAM LOCALE INPUT.
piped() {
    local log=$work/callgrind.log
    env -i PATH=/usr/bin:/bin LANG="$2" setsid -w "$valgrind" --tool=callgrind --callgrind-out-file=/dev/null \
        --log-file="$log" "$1" <"$3" >/dev/null || true
    collected "$log"
}

# The sample answers typed one by one in a pseudo-terminal: LOCALE TERM. The
# terminal type decides whether the line editor is used (not for dumb).
typed() {
    local log=$work/callgrind.log
    env -i PATH=/usr/bin:/bin LANG="$1" TERM="$2" "$measure" typed "$valgrind" --tool=callgrind \
        --callgrind-out-file=/dev/null --log-file="$log" "$sphere" >/dev/null
    collected "$log"
}

missed=0
# row LABEL LOCALE FIGURE LIMIT TARGET-TEXT: the figure and whether it is
# within its limit.
row() {
    local verdict=ok
    if ! awk -v f="$3" -v l="$4" 'BEGIN { exit !(f <= l) }'; then
        verdict=MISSED
        missed=$((missed + 1))
    fi
    printf '  %-34s %-17s %10s  %-48s %s\n' "$1" "$2" "$3" "$5" "$verdict"
}

# figure LABEL LOCALE FIGURE: one without a target.
figure() {
    printf '  %-34s %-17s %10s\n' "$1" "$2" "$3"
}

times() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'
}

echo "sphere $(git describe --always --dirty 2>/dev/null || echo '?'), $(uname -m), $(g++ -dumpfullversion 2>/dev/null | sed 's/^/g++ /')"
echo "each run: env -i PATH=/usr/bin:/bin LANG=<locale>, and TERM where typed"
echo

# The first answer typed as 10,000 keys with the line editor, as fast as
# the program takes them (storm) or 1 ms apart (paced), each followed by a
# resize (resize) or not (still): C.UTF-8.
storm() {
    local log=$work/callgrind.log
    env -i PATH=/usr/bin:/bin LANG="$utf8" TERM=xterm "$measure" "${2:-storm}" 10000 "$1" "$valgrind" --tool=callgrind \
        --callgrind-out-file=/dev/null --log-file="$log" "$sphere" >/dev/null
    collected "$log"
}

echo "instructions, one dialogue without a terminal:"
pipedUtf8=$(piped "$sphere" "$utf8" "$dialogue")
row "sphere" "$utf8" "$pipedUtf8" $((utf8Piped + utf8Piped / 200)) "at most $((utf8Piped + utf8Piped / 200)) ($utf8Piped + 0.5 %)"
for locale in "$koi8r" "$cp1251" "$iso88595" "$cp866"; do
    figure=$(piped "$sphere" "$locale" "$dialogue")
    row "sphere ($(times "$figure" "$pipedUtf8") x $utf8)" "$locale" "$figure" \
        "$(awk -v u="$pipedUtf8" 'BEGIN { printf "%d", u * 1.10 }')" "at most 1.10 x $utf8"
done
pipedBaseline=$(piped "$baseline" "$utf8" "$dialogue")
figure "the same in plain C (baseline)" "$utf8" "$pipedBaseline"
row "sphere / baseline" "$utf8" "$(times "$pipedUtf8" "$pipedBaseline")" 1.75 "at most 1.75"

echo "instructions, one dialogue typed in a pseudo-terminal:"
row "with the line editor (TERM=xterm)" "$utf8" "$(typed "$utf8" xterm)" "$utf8Typed" "at most $utf8Typed"
for locale in "$koi8r" "$cp1251"; do
    row "with the line editor (TERM=xterm)" "$locale" "$(typed "$locale" xterm)" 1450000 "at most 1450000"
done
dumbUtf8=$(typed "$utf8" dumb)
row "without it (TERM=dumb)" "$utf8" "$dumbUtf8" "$utf8Dumb" "at most $utf8Dumb"
for locale in "$koi8r" "$cp1251"; do
    figure=$(typed "$locale" dumb)
    row "without it ($(times "$figure" "$dumbUtf8") x $utf8)" "$locale" "$figure" \
        "$(awk -v u="$dumbUtf8" 'BEGIN { printf "%d", u * 1.10 }')" "at most 1.10 x $utf8"
done

echo "instructions, a first answer of 10,000 keys typed with the line editor:"
still=$(storm still)
resized=$(storm resize)
figure "without resizes" "$utf8" "$still"
row "a resize after each ($(times "$resized" "$still") x)" "$utf8" "$resized" \
    "$(awk -v s="$still" 'BEGIN { printf "%d", s * 3 }')" "at most 3 x without"
pacedStill=$(storm still paced)
pacedResized=$(storm resize paced)
figure "1 ms apart, without resizes" "$utf8" "$pacedStill"
figure "1 ms apart, a resize after each ($(times "$pacedResized" "$pacedStill") x)" "$utf8" "$pacedResized"

echo "instructions per byte of a 1 MiB answer, without a terminal:"
for locale in "$utf8" "$koi8r" "$cp1251"; do
    for long in digits blanks; do
        figure=$(piped "$sphere" "$locale" "$work/$long")
        row "$long ($figure in all)" "$locale" "$(awk -v f="$figure" -v n="$longSize" 'BEGIN { printf "%.1f", f / n }')" \
            70 "at most 70"
    done
done

echo "from the key press to the exit, $utf8 (median of 21 runs, ms):"
latency() {
    env -i PATH=/usr/bin:/bin LANG="$utf8" "$measure" latency "$sphere" "$1" 21
}
row "plain key" "$utf8" "$(latency a)" 4.99 "under 5"
row "Escape alone" "$utf8" "$(latency $'\e')" 59.99 "under 60"

echo "peak resident memory without a terminal, $utf8 (KiB):"
memory() {
    env -i PATH=/usr/bin:/bin LANG="$utf8" "$measure" memory "$1" "$dialogue"
}
figure sphere "$utf8" "$(memory "$sphere")"
figure baseline "$utf8" "$(memory "$baseline")"

if ((missed > 0)); then
    echo "bench: $missed target(s) missed" >&2
    exit 1
fi
echo "every target met"
