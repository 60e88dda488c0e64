#!/usr/bin/env bash
# Measures the release program with callgrind, in the locales Russian users
# have: instructions for one dialogue without a terminal, for one typed in a
# pseudo-terminal with the line editor and without, and for a long answer;
# beside a plain C program doing the same reads and writes; then key latency
# in a pseudo-terminal, beside a raw read of one key (the floor), and peak
# memory. Each figure is printed with its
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
rawKey=$build/bench/raw_key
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

# Targets, each a stated margin over a figure measured on the machine of
# bench/README.md (x86_64, Debian 12), or a ratio to an anchor measured in
# the same run. Instructions: 1 % over the figure.
margin=1
utf8Piped=253417
utf8Typed=1389962
utf8Dumb=277652
declare -A perByte=([digits]=63.3 [blanks]=13.3)
# Another locale against C.UTF-8, the program against the plain C one and a
# storm of resizes against the same keys without, in the same run; so too
# keys paced 1 ms apart, each followed by a resize.
otherLocales=1.10
typedOtherLocales=1.01
overBaseline=1.75
stormRatio=5
pacedRatio=3
# Key latency against the floor (raw_key) run in turn with it: twice the
# floor and 1 ms for a key; for Escape alone the delay (50 ms) and, for the
# wake-up at its end, 5 ms.
escapeDelay=50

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

# FIGURE with the margin on it; FIGURE times a RATIO.
withMargin() {
    awk -v f="$1" -v m="$margin" 'BEGIN { l = f * (1 + m / 100); printf (l == int(l) || f >= 1000 ? "%d" : "%.1f"), l }'
}
timesRatio() {
    awk -v f="$1" -v r="$2" 'BEGIN { printf "%d", f * r }'
}

echo "sphere $(git describe --always --dirty 2>/dev/null || echo '?'), $(uname -m), $(g++ -dumpfullversion 2>/dev/null | sed 's/^/g++ /')"
echo "each run: env -i PATH=/usr/bin:/bin LANG=<locale>, and TERM where typed"
echo

# The first answer typed as 10,000 keys with the line editor, each followed
# by a resize (resize) or not (still), as fast as the program takes them
# (storm) or 1 ms apart (paced): C.UTF-8.
storm() {
    local log=$work/callgrind.log
    env -i PATH=/usr/bin:/bin LANG="$utf8" TERM=xterm "$measure" "${2:-storm}" 10000 "$1" "$valgrind" --tool=callgrind \
        --callgrind-out-file=/dev/null --log-file="$log" "$sphere" >/dev/null
    collected "$log"
}

echo "instructions, one dialogue without a terminal:"
pipedUtf8=$(piped "$sphere" "$utf8" "$dialogue")
row "sphere" "$utf8" "$pipedUtf8" "$(withMargin $utf8Piped)" "at most $(withMargin $utf8Piped) ($utf8Piped + $margin %)"
for locale in "$koi8r" "$cp1251" "$iso88595" "$cp866"; do
    figure=$(piped "$sphere" "$locale" "$dialogue")
    row "sphere ($(times "$figure" "$pipedUtf8") x $utf8)" "$locale" "$figure" \
        "$(timesRatio "$pipedUtf8" $otherLocales)" "at most $otherLocales x $utf8"
done
pipedBaseline=$(piped "$baseline" "$utf8" "$dialogue")
figure "the same in plain C (baseline)" "$utf8" "$pipedBaseline"
row "sphere / baseline" "$utf8" "$(times "$pipedUtf8" "$pipedBaseline")" $overBaseline "at most $overBaseline"

echo "instructions, one dialogue typed in a pseudo-terminal:"
typedUtf8=$(typed "$utf8" xterm)
row "with the line editor (TERM=xterm)" "$utf8" "$typedUtf8" "$(withMargin $utf8Typed)" \
    "at most $(withMargin $utf8Typed) ($utf8Typed + $margin %)"
for locale in "$koi8r" "$cp1251"; do
    figure=$(typed "$locale" xterm)
    row "with it ($(times "$figure" "$typedUtf8") x $utf8)" "$locale" "$figure" \
        "$(timesRatio "$typedUtf8" $typedOtherLocales)" "at most $typedOtherLocales x $utf8"
done
dumbUtf8=$(typed "$utf8" dumb)
row "without it (TERM=dumb)" "$utf8" "$dumbUtf8" "$(withMargin $utf8Dumb)" \
    "at most $(withMargin $utf8Dumb) ($utf8Dumb + $margin %)"
for locale in "$koi8r" "$cp1251"; do
    figure=$(typed "$locale" dumb)
    row "without it ($(times "$figure" "$dumbUtf8") x $utf8)" "$locale" "$figure" \
        "$(timesRatio "$dumbUtf8" $otherLocales)" "at most $otherLocales x $utf8"
done

echo "instructions, a first answer of 10,000 keys typed with the line editor:"
still=$(storm still)
resized=$(storm resize)
figure "without resizes" "$utf8" "$still"
row "a resize after each ($(times "$resized" "$still") x)" "$utf8" "$resized" \
    "$(timesRatio "$still" $stormRatio)" "at most $stormRatio x without"
pacedStill=$(storm still paced)
pacedResized=$(storm resize paced)
figure "1 ms apart, without resizes" "$utf8" "$pacedStill"
row "1 ms apart, resized ($(times "$pacedResized" "$pacedStill") x)" "$utf8" "$pacedResized" \
    "$(timesRatio "$pacedStill" $pacedRatio)" "at most $pacedRatio x without"

echo "instructions per byte of a 1 MiB answer, without a terminal:"
for locale in "$utf8" "$koi8r" "$cp1251"; do
    for long in digits blanks; do
        figure=$(piped "$sphere" "$locale" "$work/$long")
        row "$long ($figure in all)" "$locale" "$(awk -v f="$figure" -v n="$longSize" 'BEGIN { printf "%.1f", f / n }')" \
            "$(withMargin "${perByte[$long]}")" "at most $(withMargin "${perByte[$long]}") (${perByte[$long]} + $margin %)"
    done
done

echo "from the key press to the exit, $utf8 (median of 21 runs each, ms):"
# The program's median and the floor's, their runs in turn.
read -r plainKey plainFloor < <(env -i PATH=/usr/bin:/bin LANG="$utf8" "$measure" latency "$sphere" "$rawKey" a 21)
read -r escapeKey escapeFloor < <(env -i PATH=/usr/bin:/bin LANG="$utf8" "$measure" latency "$sphere" "$rawKey" $'\e' 21)
figure "the floor: a raw read (raw_key)" "$utf8" "$plainFloor"
row "plain key" "$utf8" "$plainKey" "$(awk -v f="$plainFloor" 'BEGIN { printf "%.2f", 2 * f + 1 }')" \
    "at most 2 x the floor + 1"
figure "the floor, for Escape" "$utf8" "$escapeFloor"
row "Escape alone" "$utf8" "$escapeKey" \
    "$(awk -v f="$escapeFloor" -v d=$escapeDelay 'BEGIN { printf "%.2f", d + 2 * f + 5 }')" \
    "at most $escapeDelay + 2 x the floor + 5"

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
