#!/usr/bin/env bash
# Builds the release program and compares it, in one run, with a plain C
# program doing the same reads and writes: instructions counted by callgrind
# for one whole dialogue without a terminal, key latency in a pseudo-terminal,
# and peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
out=build/bench
mkdir -p "$out"
gcc -O2 -o "$out/baseline" bench/baseline.c
g++ -std=c++20 -O2 -o "$out/measure" bench/measure.cpp -lutil

sphere=build/release/sphere
printf '1 2 3\n1\n4 5 6\n2\n' > "$out/input"
export LANG=${BENCH_LOCALE:-C.UTF-8}
unset LC_ALL LC_CTYPE

instructions() {
    # setsid: no controlling terminal, so the key wait ends at once with -1.
    # It exits with 255, which is no failure here.
    { setsid -w valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" <"$out/input" 2>&1 >/dev/null || true; } |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

s=$(instructions "$sphere")
b=$(instructions "$out/baseline")
echo "locale: $LANG"
echo "instructions, one dialogue without a terminal:"
echo "  sphere    $s"
echo "  baseline  $b"
awk -v s="$s" -v b="$b" 'BEGIN { printf "  ratio     %.2f (target: at most 1.75)\n", s / b }'
echo "from the key press to the exit (median of 21 runs, ms):"
echo "  plain key    $("$out/measure" latency "$sphere" a 21) (target: under 5)"
echo "  Escape alone $("$out/measure" latency "$sphere" $'\e' 21) (target: under 60)"
echo "peak resident memory without a terminal (KiB):"
echo "  sphere    $("$out/measure" memory "$sphere" "$out/input")"
echo "  baseline  $("$out/measure" memory "$out/baseline" "$out/input")"
