#!/bin/sh
# rivure: starts the RIVUre editor, the program rivure.bin beside this script,
# after checking that the system's Qt 6 libraries it is linked with are there.
# Without them the system's loader would stop with a line naming one library;
# this says which packages to install instead.
self=$(readlink -f -- "$0" 2>/dev/null) || self=$0
program="$(dirname -- "$self")/rivure.bin"

if command -v ldd >/dev/null 2>&1; then
    missing=$(ldd "$program" 2>/dev/null | awk '/=> not found/ { printf "%s ", $1 }')
    if [ -n "$missing" ]; then
        cat >&2 <<TEXT
rivure: the editor needs the system's Qt 6 Widgets libraries, and these are
not installed: $missing
Install Qt 6 with your system's package manager, then start rivure again:
  Debian, Ubuntu:  sudo apt install libqt6widgets6 qt6-qpa-plugins
  Fedora:          sudo dnf install qt6-qtbase-gui
  Arch Linux:      sudo pacman -S qt6-base
(On Wayland, also Debian's and Ubuntu's qt6-wayland, Fedora's qt6-qtwayland.)
pgdlist and pgdpatch need no Qt and work without it.
TEXT
        exit 127
    fi
fi
exec "$program" "$@"
