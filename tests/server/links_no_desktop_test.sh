#!/usr/bin/env bash
# links_no_desktop_test.sh PROGRAM: the program, a daemon for headless machines, loads nothing
# of the desktop: no Qt, X11, D-Bus, EGL, OpenGL or font library, directly or through another.
set -euo pipefail
program=$1
desktop='libQt6|libX11|libxcb|libxkbcommon|libdbus|libEGL|libGL|libOpenGL|libfontconfig|libfreetype|libglib'
loaded=$(ldd "$program")
if grep -E "$desktop" <<<"$loaded"; then
    echo "$program loads the desktop libraries above" >&2
    exit 1
fi
