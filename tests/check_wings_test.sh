#!/bin/sh
# check_wings against copies of src/: the sources as they are pass; each wing
# rule broken in a copy fails it, naming the rule and the line.
#   check_wings_test.sh CHECK_WINGS SOURCE_FOLDER
set -eu
check=$1
sources=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$check" "$sources"

# broken FILE LINE RULE: FILE (under src/) with LINE added fails, naming RULE.
broken() {
    rm -rf "$work/src"
    cp -R "$sources" "$work/src"
    printf '%s\n' "$2" >>"$work/src/$1"
    if "$check" "$work/src" 2>"$work/said"; then
        echo "check_wings passed $1 with: $2" >&2
        exit 1
    fi
    if ! grep -q "$3" "$work/said" || ! grep -qF "$1" "$work/said"; then
        echo "check_wings did not name the rule ($3) and $1:" >&2
        cat "$work/said" >&2
        exit 1
    fi
}

broken core/sphere.cpp '#include "posix/raw_mode.h"' 'the core includes'
broken core/dialogue.h '#include <unistd.h>' 'the core includes the standard library'
broken core/utf8.h '#include "windows/console_event.h"' 'the core includes'
broken core/cp866.h '#include "console.h"' 'the core includes the standard library'
broken posix/key_wait.cpp '#include "posix/editor/editor.h"' 'posix/ includes nothing of editor/'
broken posix/terminal.h '#include "windows/console_event.h"' 'posix/ includes nothing of editor/ or windows/'
broken posix/editor/editor.cpp '#include "windows/console_event.h"' 'posix/editor/ includes nothing of windows/'
broken windows/console_event.cpp '#include "posix/key_decoder.h"' 'windows/ includes nothing of posix/'
broken windows/console_event.h '  #  include "posix/raw_mode.h"' 'windows/ includes nothing of posix/'
echo "check_wings: every rule broken was refused"
