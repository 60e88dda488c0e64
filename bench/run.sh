#!/usr/bin/env bash
# Compares the release program, in one run, with a plain C program doing the
# same reads and writes: instructions counted by callgrind for one whole
# dialogue without a terminal, and for one typed in a pseudo-terminal with
# the line editor and without, key latency in a pseudo-terminal, and peak
# memory. The programs are built with the preset bench (the release build's
# settings, with the benchmark's tools).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset bench >/dev/null
build=build/bench
sphere=$build/sphere
baseline=$build/bench/baseline
measure=$build/bench/measure
input=$build/bench/input
printf '1 2 3\n1\n4 5 6\n2\n' > "$input"
export LANG=${BENCH_LOCALE:-C.UTF-8}
unset LC_ALL LC_CTYPE

instructions() {
    # setsid: no controlling terminal, so the key wait ends at once with -1.
    # It exits with 255, which is no failure here.
    { setsid -w valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" <"$input" 2>&1 >/dev/null || true; } |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

# The sample answers typed one by one in a pseudo-terminal; the terminal
# type decides whether the line editor is used (not for dumb).
typedInstructions() {
    local log=$build/bench/callgrind.log
    rm -f "$log"
    TERM=$1 "$measure" typed "$(command -v valgrind)" --tool=callgrind --callgrind-out-file=/dev/null \
        --log-file="$log" "$sphere" >/dev/null
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log"
}

# The first answer typed as 10,000 keys with the line editor, each followed
# by a resize (resize) or not (still).
stormInstructions() {
    local log=$build/bench/callgrind.log
    rm -f "$log"
    TERM=xterm "$measure" storm 10000 "$1" "$(command -v valgrind)" --tool=callgrind --callgrind-out-file=/dev/null \
        --log-file="$log" "$sphere" >/dev/null
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log"
}

s=$(instructions "$sphere")
b=$(instructions "$baseline")
echo "locale: $LANG"
echo "instructions, one dialogue without a terminal:"
echo "  sphere    $s"
echo "  baseline  $b"
awk -v s="$s" -v b="$b" 'BEGIN { printf "  ratio     %.2f (target: at most 1.75)\n", s / b }'
echo "instructions, one dialogue typed in a pseudo-terminal:"
echo "  with the line editor (TERM=xterm)  $(typedInstructions xterm) (target: at most 1500000)"
echo "  without it (TERM=dumb)             $(typedInstructions dumb)"
still=$(stormInstructions still)
storm=$(stormInstructions resize)
echo "instructions, a first answer of 10,000 keys typed with the line editor:"
echo "  each key followed by a resize  $storm"
echo "  without resizes                $still"
awk -v s="$storm" -v b="$still" 'BEGIN { printf "  ratio                          %.2f (target: at most 3)\n", s / b }'
echo "from the key press to the exit (median of 21 runs, ms):"
echo "  plain key    $("$measure" latency "$sphere" a 21) (target: under 5)"
echo "  Escape alone $("$measure" latency "$sphere" $'\e' 21) (target: under 60)"
echo "peak resident memory without a terminal (KiB):"
echo "  sphere    $("$measure" memory "$sphere" "$input")"
echo "  baseline  $("$measure" memory "$baseline" "$input")"
