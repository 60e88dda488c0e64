#!/usr/bin/env bash
# Every positive radius through the measures and the integer model of the
# x86 chain (exhaustive), built optimised for this machine (the bench
# preset) or, given a cross build's preset, for that processor and run under
# qemu-user. The C library is linked dynamically, as in every build.
#   bench/exhaustive.sh [PRESET [THREADS]]   (default: bench, one thread a core)
# The status is exhaustive's: 0 when every radius agrees.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-bench}
threads=${2:-}
if [[ $preset == bench ]]; then
    build=build/bench
else
    build=build/$preset-exhaustive
fi
cmake --preset "$preset" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSPHERE_BENCH=ON \
    "-DSPHERE_EXHAUSTIVE_THREADS=$threads" >"$build.configure.log" ||
    { cat "$build.configure.log" >&2; exit 1; }
cmake --build "$build" --target exhaustive
cmake --build "$build" --target exhaustive_run
