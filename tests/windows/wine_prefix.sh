#!/bin/sh
# Creates the Wine prefix (WINEPREFIX) the Windows tests share, before any of
# them, so that they do not race each other to make it; stops Wine after the
# last one.
#   wine_prefix.sh WINE start | stop
set -eu
wine=$1
wineserver=$(dirname "$(command -v "$wine")")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
case $2 in
start)
    "$wine" wineboot --init
    # Until Wine's services have ended: they would hold the runner's output.
    "$wineserver" -w
    ;;
stop)
    "$wineserver" -k 2>/dev/null || true
    ;;
esac
