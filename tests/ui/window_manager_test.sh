#!/usr/bin/env bash
# The editor's windows under a window manager, as the X server sees them:
# started 20 times in a row on its own Xvfb with openbox, the main window's
# frame is 640 x 480, centred on the work area and wholly on the screen, and
# the help window's frame stands at 235, 195 with 496 x 424.
#
#   window_manager_test.sh RIVURE MAKE_DEMO_GAME
#
# Exits 77 (skipped) when Xvfb, openbox or the X tools are not installed,
# or fails then when RIVURE_REQUIRE_TOOLS is 1 (as in CI).
set -euo pipefail

RIVURE="$1"
MAKE_DEMO_GAME="$2"
LAUNCHES=20

for tool in Xvfb openbox xwininfo xprop xdotool; do
    if ! command -v "$tool" >/dev/null; then
        if [ "${RIVURE_REQUIRE_TOOLS:-}" = 1 ]; then
            echo "$tool is not installed (Debian: xvfb openbox x11-utils xdotool), and this test must run"
            exit 1
        fi
        echo "skipped: $tool is not installed (Debian: xvfb openbox x11-utils xdotool)"
        exit 77
    fi
done

WORK="$(mktemp -d)"
SERVER=""
MANAGER=""
EDITOR_PID=""
cleanup() {
    [ -n "$EDITOR_PID" ] && kill "$EDITOR_PID" 2>/dev/null || true
    [ -n "$MANAGER" ] && kill "$MANAGER" 2>/dev/null || true
    [ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

"$MAKE_DEMO_GAME" "$WORK/game" >/dev/null
mkdir -p "$WORK/game/RIVURE"
cp "$RIVURE" "$WORK/game/RIVURE/rivure"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$WORK/display" \
    >"$WORK/xvfb.log" 2>&1 &
SERVER=$!
for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.05
done
[ -s "$WORK/display" ] || { echo "Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$WORK/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

openbox >"$WORK/openbox.log" 2>&1 &
MANAGER=$!
manager_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
        xprop -root _NET_WORKAREA 2>/dev/null | grep -q '='
}
for _ in $(seq 200); do
    manager_ready && break
    sleep 0.05
done
manager_ready || { echo "openbox did not start"; cat "$WORK/openbox.log"; exit 1; }

# The work area: x, y, width, height.
read -r AREA_X AREA_Y AREA_W AREA_H < <(xprop -root _NET_WORKAREA |
    sed 's/.*= //; s/,/ /g' | awk '{print $1, $2, $3, $4}')

# The output of an X query, asked again while it fails or says nothing, until
# it answers or 20 s pass. A query that walks the window tree fails (BadWindow)
# when a window goes during the walk, and the editor and the window manager
# make and destroy windows all the time; a failed query means "not yet".
x_query() { # command...
    local deadline=$((SECONDS + 20)) output
    while :; do
        if output="$("$@" 2>/dev/null)" && [ -n "$output" ]; then
            printf '%s\n' "$output"
            return 0
        fi
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}
# x y width height of a window on the root window, in one query.
geometry_now() {
    local info
    info="$(xwininfo -id "$1")" || return 1
    awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /^ *Width/ {w = $NF} /^ *Height/ {h = $NF} END {print x, y, w, h}' <<<"$info"
}
geometry() {
    x_query geometry_now "$1"
}
# The frame the window manager put around a client: the client's parent.
frame_now() {
    local info
    info="$(xwininfo -children -id "$1")" || return 1
    awk '/Parent window id/ {print $4}' <<<"$info"
}
frame_of() {
    x_query frame_now "$1"
}
# The frame's geometry once it is the expected one and has stayed so for half
# a second, or, when it never becomes that within 15 s or moves away again,
# the last one seen. The window manager and the editor may take a moment on a
# loaded machine; where the frame settles is what counts. A query that fails
# is asked again and counts neither way.
settled_frame() { # client expected-geometry
    local current="" seen frame stayed=0 deadline=$((SECONDS + 15))
    while [ "$SECONDS" -lt "$deadline" ]; do
        if frame="$(frame_now "$1" 2>/dev/null)" && [ -n "$frame" ] &&
            seen="$(geometry_now "$frame" 2>/dev/null)"; then
            current="$seen"
            if [ "$current" = "$2" ]; then
                stayed=$((stayed + 1))
                [ $stayed -ge 5 ] && break
            elif [ $stayed -gt 0 ]; then
                break
            fi
        fi
        sleep 0.1
    done
    echo "$current"
}
visible_window_now() { # pid title
    local found
    found="$(xdotool search --all --onlyvisible --pid "$1" --name "^$2\$")" || return 1
    head -1 <<<"$found"
}
find_window() { # pid title
    x_query visible_window_now "$1" "$2" || true
}
frame_extents_now() { # client: left right top bottom
    local extents
    extents="$(xprop -id "$1" _NET_FRAME_EXTENTS)" || return 1
    grep -q '=' <<<"$extents" || return 1
    sed 's/.*= //; s/,/ /g' <<<"$extents"
}
# True once none of the windows given exists any more, within 20 s.
windows_gone() { # window...
    local deadline=$((SECONDS + 20)) window
    for window in "$@"; do
        while xwininfo -id "$window" >/dev/null 2>&1; do
            [ "$SECONDS" -ge "$deadline" ] && return 1
            sleep 0.1
        done
    done
}

EXPECTED_X=$((AREA_X + (AREA_W - 640) / 2))
EXPECTED_Y=$((AREA_Y + (AREA_H - 480) / 2))
failures=0
for launch in $(seq "$LAUNCHES"); do
    "$WORK/game/RIVURE/rivure" >/dev/null 2>>"$WORK/editor.log" &
    EDITOR_PID=$!
    main="$(find_window "$EDITOR_PID" "DRAV Edit")"
    [ -n "$main" ] || { echo "launch $launch: no main window"; exit 1; }
    read -r x y w h < <(settled_frame "$main" "$EXPECTED_X $EXPECTED_Y 640 480")
    if [ "$x $y $w $h" != "$EXPECTED_X $EXPECTED_Y 640 480" ]; then
        echo "launch $launch: main window frame at $x,$y size ${w}x$h;" \
            "expected $EXPECTED_X,$EXPECTED_Y size 640x480"
        failures=$((failures + 1))
    fi
    if [ "$x" -lt "$AREA_X" ] || [ "$y" -lt "$AREA_Y" ] ||
        [ $((x + w)) -gt $((AREA_X + AREA_W)) ] || [ $((y + h)) -gt $((AREA_Y + AREA_H)) ]; then
        echo "launch $launch: main window frame $x,$y ${w}x$h is not wholly on the work area"
        failures=$((failures + 1))
    fi
    # The frame's extents as the window manager states them agree.
    main_frame="$(frame_of "$main" || true)"
    read -r left right top bottom < <(x_query frame_extents_now "$main" || true)
    read -r cx cy cw ch < <(geometry "$main" || true)
    if [ "$((cx - left)) $((cy - top)) $((cw + left + right)) $((ch + top + bottom))" != \
        "$x $y $w $h" ]; then
        echo "launch $launch: client $cx,$cy ${cw}x$ch in extents $left,$right,$top,$bottom" \
            "is not the frame $x,$y ${w}x$h"
        failures=$((failures + 1))
    fi

    # Help, clicked where a user clicks it: the help window at its place.
    xdotool mousemove $((cx + 288 + 37)) $((cy + 416 + 12)) click 1
    help="$(find_window "$EDITOR_PID" HelpForm)"
    help_frame=""
    if [ -z "$help" ]; then
        echo "launch $launch: Help showed no help window"
        failures=$((failures + 1))
    else
        help_frame="$(frame_of "$help" || true)"
        read -r hx hy hw hh < <(settled_frame "$help" "235 195 496 424")
        if [ "$hx $hy $hw $hh" != "235 195 496 424" ]; then
            echo "launch $launch: help window frame at $hx,$hy size ${hw}x$hh;" \
                "expected 235,195 size 496x424"
            failures=$((failures + 1))
        fi
    fi
    kill "$EDITOR_PID"
    wait "$EDITOR_PID" 2>/dev/null || true
    EDITOR_PID=""
    # The next launch starts on a desktop without this one's windows and frames.
    # shellcheck disable=SC2086 # the windows that were found, none when empty
    if ! windows_gone $main $main_frame $help $help_frame; then
        echo "launch $launch: the ended editor's windows were still there after 20 s"
        failures=$((failures + 1))
    fi
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failures in $LAUNCHES launches"
    cat "$WORK/editor.log"
    exit 1
fi
echo "$LAUNCHES launches: main window 640x480 at $EXPECTED_X,$EXPECTED_Y, help window at 235,195"
