#!/bin/sh
# .ci/format and .ci/tidy run where a tool they call is missing: each names
# the tool and the purpose of tools/install_packages.sh that installs it,
# and fails before it runs anything. PATH holds bash and dirname, which the
# scripts start with, and stand-ins, which do nothing, for the tools given.
#   ci_tools_test.sh SOURCE_DIR
set -eu
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "ci_tools_test: $*" >&2
    exit 1
}
mkdir "$work/bin"
for tool in bash dirname; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
standIn() {
    printf '#!/bin/sh\necho "$0 $*" >>"%s/ran"\n' "$work" >"$work/bin/$1"
    chmod +x "$work/bin/$1"
}

# expectMissing SCRIPT EXPECTED
expectMissing() {
    status=0
    PATH=$work/bin "$source/$1" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" != 0 ] || fail "$1 passed without its tool"
    [ "$(cat "$work/err")" = "$2" ] || fail "$1 said: $(cat "$work/err") $(cat "$work/out")"
    [ ! -e "$work/ran" ] || fail "$1 ran $(cat "$work/ran")"
}
expectMissing .ci/format "format: git is missing: tools/install_packages.sh ci installs it"
standIn git
expectMissing .ci/format "format: clang-format is missing: tools/install_packages.sh ci installs it"
expectMissing .ci/tidy "tidy: run-clang-tidy is missing: tools/install_packages.sh ci installs it"
standIn run-clang-tidy
expectMissing .ci/tidy "tidy: x86_64-w64-mingw32-g++-posix is missing: tools/install_packages.sh test installs it"
echo "ci_tools_test: a missing tool is named with the purpose that installs it"
