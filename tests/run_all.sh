#!/usr/bin/env bash
# Every test: the Linux build's (unit tests, the built program in a real
# pseudo-terminal and in generated locales), then the Windows build's under
# Wine. Each workflow configures and builds what it tests; any failure stops
# the run with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
# The test presets run as many tests at once as this says; by default as
# many as the machine has processors.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

cmake --workflow --preset test
cmake --workflow --preset windows
