#!/bin/sh
# Creates the Wine prefix (WINEPREFIX) the Windows tests share, and waits
# until Wine has settled, so that parallel tests do not each try to make it.
set -eu
wine=$1
"$wine" wineboot --init
wineserver -w
