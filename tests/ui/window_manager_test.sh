#!/usr/bin/env bash
# The editor's windows under a window manager, as the X server sees them:
# started 20 times in a row on its own Xvfb with openbox, the main window's
# frame is 640 x 480 (larger where the frame is thicker than the design's
# 4-pixel border and 19-pixel caption, so that the client keeps its 632 x 453),
# centred on the work area and wholly on it, and the help window's frame
# stands at 235, 195 with 496 x 424, moved the least that keeps it on the work
# area.
#
#   window_manager_test.sh RIVURE MAKE_DEMO_GAME
#
# RIVURE_WM names another window manager (openbox, xfwm4, fluxbox, icewm,
# metacity, awesome), RIVURE_LAUNCHES another number of starts, and
# QT_SCALE_FACTOR a scale, where everything above is in logical pixels (the
# frames and places are then allowed a logical pixel of rounding each way).
#
# Exits 77 (skipped) when Xvfb, the window manager or the X tools are not
# installed, or fails then when RIVURE_REQUIRE_TOOLS is 1 (as in CI).
set -euo pipefail

RIVURE="$1"
MAKE_DEMO_GAME="$2"
LAUNCHES="${RIVURE_LAUNCHES:-20}"
MANAGER_NAME="${RIVURE_WM:-openbox}"
SCALE="${QT_SCALE_FACTOR:-1}"
case "$MANAGER_NAME" in
openbox) MANAGER_COMMAND=(openbox) ;;
xfwm4) MANAGER_COMMAND=(xfwm4 --compositor=off) ;;
fluxbox) MANAGER_COMMAND=(fluxbox) ;;
icewm) MANAGER_COMMAND=(icewm) ;;
metacity) MANAGER_COMMAND=(metacity --no-composite) ;;
awesome) MANAGER_COMMAND=(awesome) ;;
*) MANAGER_COMMAND=("$MANAGER_NAME") ;;
esac
# At another scale than 1, a logical pixel of rounding each way.
TOLERANCE=0
awk -v s="$SCALE" 'BEGIN { exit (s == 1) ? 0 : 1 }' || TOLERANCE="$(awk -v s="$SCALE" 'BEGIN { print int(s + 0.999) }')"

for tool in Xvfb "$MANAGER_NAME" xwininfo xprop xdotool; do
    if ! command -v "$tool" >/dev/null; then
        if [ "${RIVURE_REQUIRE_TOOLS:-}" = 1 ]; then
            echo "$tool is not installed (Debian: xvfb $MANAGER_NAME x11-utils xdotool), and this test must run"
            exit 1
        fi
        echo "skipped: $tool is not installed (Debian: xvfb $MANAGER_NAME x11-utils xdotool)"
        exit 77
    fi
done

WORK="$(mktemp -d)"
SERVER=""
MANAGER=""
EDITOR_PID=""
BUS=""
cleanup() {
    [ -n "$EDITOR_PID" ] && kill "$EDITOR_PID" 2>/dev/null || true
    [ -n "$MANAGER" ] && kill "$MANAGER" 2>/dev/null || true
    [ -n "$BUS" ] && kill "$BUS" 2>/dev/null || true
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

# Some window managers want a session bus: one of the test's own, ended with it.
if [ "$MANAGER_NAME" != openbox ] && command -v dbus-daemon >/dev/null; then
    dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$WORK/bus"
    DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p "$WORK/bus")"
    BUS="$(sed -n 2p "$WORK/bus")"
    export DBUS_SESSION_BUS_ADDRESS NO_AT_BRIDGE=1
fi
"${MANAGER_COMMAND[@]}" >"$WORK/manager.log" 2>&1 &
MANAGER=$!
# Ready once it names itself and, where it states one, its work area (awesome
# states none: the whole screen is the work area then).
manager_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
        { xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' ||
            ! xprop -root _NET_SUPPORTED 2>/dev/null | grep -q '_NET_WORKAREA'; }
}
for _ in $(seq 200); do
    manager_ready && break
    sleep 0.05
done
manager_ready || { echo "$MANAGER_NAME did not start"; cat "$WORK/manager.log"; exit 1; }

# The work area: x, y, width, height.
if xprop -root _NET_WORKAREA | grep -q '='; then
    read -r AREA_X AREA_Y AREA_W AREA_H < <(xprop -root _NET_WORKAREA |
        sed 's/.*= //; s/,/ /g' | awk '{print $1, $2, $3, $4}')
else
    read -r AREA_X AREA_Y AREA_W AREA_H < <(xwininfo -root | awk '/^ *Width/ {w = $NF}
        /^ *Height/ {h = $NF} END {print 0, 0, w, h}')
fi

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
# The frame as the window manager states it: the client's place and size on
# the root window grown by its _NET_FRAME_EXTENTS. (The client's parent is not
# the whole frame under every window manager.)
stated_frame_now() { # client
    local client extents
    client="$(geometry_now "$1")" && extents="$(frame_extents_now "$1")" || return 1
    awk -v c="$client" -v e="$extents" 'BEGIN { split(c, g, " "); split(e, x, " ")
        printf "%d %d %d %d\n", g[1] - x[1], g[2] - x[3], g[3] + x[1] + x[2], g[4] + x[3] + x[4] }'
}
# True when two geometries "x y width height" differ by at most TOLERANCE in
# each number.
near() { # geometry geometry
    awk -v a="$1" -v b="$2" -v t="$TOLERANCE" 'BEGIN {
        n = split(a, p, " "); m = split(b, q, " ")
        if (n != 4 || m != 4) exit 1
        for (i = 1; i <= 4; i++) { d = p[i] - q[i]; if (d > t || d < -t) exit 1 }
        exit 0 }'
}
# The frame a form defined as "x y width height" (logical pixels; x and y
# ignored when centred) is expected in, in the screen's pixels, for a frame
# of extents "left right top bottom" (the screen's pixels): the client at least
# the outer size less the design's 4-pixel border and 19-pixel caption, the
# outer rectangle centred or at its place, then moved the least that keeps it
# on the work area.
expected_frame() { # defined centred extents
    awk -v d="$1" -v c="$2" -v e="$3" -v s="$SCALE" -v area="$AREA_X $AREA_Y $AREA_W $AREA_H" '
        function r(v) { return int(v + 0.5) }
        function max(a, b) { return a > b ? a : b }
        function min(a, b) { return a < b ? a : b }
        function floor(v) { return v >= 0 ? int(v + 0.001) : -int(-v + 0.999) }
        function ceil(v) { return -floor(-v) }
        BEGIN {
            split(d, f, " "); split(e, x, " "); split(area, a, " ")
            # The frame in logical pixels, unrounded.
            l = x[1] / s; rt = x[2] / s; t = x[3] / s; b = x[4] / s
            cw = max(f[3] - l - rt, f[3] - 8); ch = max(f[4] - t - b, f[4] - 27)
            ow = cw + l + rt; oh = ch + t + b
            ax = a[1] / s; ay = a[2] / s; aw = a[3] / s; ah = a[4] / s
            ox = f[1]; oy = f[2]
            if (c == "centred") { ox = ax + int((aw - r(ow)) / 2); oy = ay + int((ah - r(oh)) / 2) }
            ox = max(ax, min(ox, ax + aw - ow)); oy = max(ay, min(oy, ay + ah - oh))
            # The client rounded inwards to logical pixels (never below the
            # design), then scaled to the screen.
            cx = ceil(ox + l); cy = ceil(oy + t)
            w = max(floor(ox + l + cw) - cx, f[3] - 8); h = max(floor(oy + t + ch) - cy, f[4] - 27)
            printf "%d %d %d %d\n", r(cx * s) - x[1], r(cy * s) - x[3],
                r(w * s) + x[1] + x[2], r(h * s) + x[3] + x[4]
        }' </dev/null
}
# The frame's geometry once it is the expected one and has stayed so for half
# a second, or, when it never becomes that within 15 s or moves away again,
# the last one seen. The window manager and the editor may take a moment on a
# loaded machine; where the frame settles is what counts. A query that fails
# is asked again and counts neither way.
settled_frame() { # client expected-geometry
    local current="" seen stayed=0 deadline=$((SECONDS + 15))
    while [ "$SECONDS" -lt "$deadline" ]; do
        if seen="$(stated_frame_now "$1" 2>/dev/null)"; then
            current="$seen"
            if near "$current" "$2"; then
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
    sed 's/.*= //; s/, */ /g' <<<"$extents"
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

failures=0
for launch in $(seq "$LAUNCHES"); do
    "$WORK/game/RIVURE/rivure" >/dev/null 2>>"$WORK/editor.log" &
    EDITOR_PID=$!
    main="$(find_window "$EDITOR_PID" "DRAV Edit")"
    [ -n "$main" ] || { echo "launch $launch: no main window"; exit 1; }
    extents="$(x_query frame_extents_now "$main" || true)"
    expected="$(expected_frame "0 0 640 480" centred "$extents")"
    read -r x y w h < <(settled_frame "$main" "$expected")
    if ! near "$x $y $w $h" "$expected"; then
        echo "launch $launch: main window frame at $x,$y size ${w}x$h;" \
            "expected ${expected// /,} (x,y,width,height) in extents ${extents// /,}"
        failures=$((failures + 1))
    fi
    # (A frame larger than the work area stands at its top left instead.)
    read -r _ _ ew eh <<<"$expected"
    if [ "$ew" -le "$AREA_W" ] && [ "$eh" -le "$AREA_H" ] &&
        { [ "$x" -lt "$AREA_X" ] || [ "$y" -lt "$AREA_Y" ] ||
            [ $((x + w)) -gt $((AREA_X + AREA_W)) ] || [ $((y + h)) -gt $((AREA_Y + AREA_H)) ]; }; then
        echo "launch $launch: main window frame $x,$y ${w}x$h is not wholly on the work area"
        failures=$((failures + 1))
    fi
    # Under openbox the client's parent is the frame, and agrees with the
    # extents.
    main_frame="$(frame_of "$main" || true)"
    read -r left right top bottom < <(x_query frame_extents_now "$main" || true)
    read -r cx cy cw ch < <(geometry "$main" || true)
    if [ "$MANAGER_NAME" = openbox ] &&
        [ "$(geometry "$main_frame" || true)" != "$x $y $w $h" ]; then
        echo "launch $launch: client $cx,$cy ${cw}x$ch in extents $left,$right,$top,$bottom" \
            "is not the frame $x,$y ${w}x$h"
        failures=$((failures + 1))
    fi

    # Help, clicked where a user clicks it: the help window at its place.
    xdotool mousemove "$(awk -v c="$cx" -v s="$SCALE" 'BEGIN { print int(c + (288 + 37) * s) }')" \
        "$(awk -v c="$cy" -v s="$SCALE" 'BEGIN { print int(c + (416 + 12) * s) }')" click 1
    help="$(find_window "$EDITOR_PID" HelpForm)"
    help_frame=""
    if [ -z "$help" ]; then
        echo "launch $launch: Help showed no help window"
        failures=$((failures + 1))
    else
        help_frame="$(frame_of "$help" || true)"
        help_extents="$(x_query frame_extents_now "$help" || true)"
        help_expected="$(expected_frame "235 195 496 424" defined "$help_extents")"
        read -r hx hy hw hh < <(settled_frame "$help" "$help_expected")
        if ! near "$hx $hy $hw $hh" "$help_expected"; then
            echo "launch $launch: help window frame at $hx,$hy size ${hw}x$hh;" \
                "expected ${help_expected// /,} in extents ${help_extents// /,}"
            failures=$((failures + 1))
        fi
        if [ "$hx" -lt "$AREA_X" ] || [ "$hy" -lt "$AREA_Y" ] ||
            [ $((hx + hw)) -gt $((AREA_X + AREA_W)) ] || [ $((hy + hh)) -gt $((AREA_Y + AREA_H)) ]; then
            echo "launch $launch: help window frame $hx,$hy ${hw}x$hh is not wholly on the work area"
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
echo "$MANAGER_NAME at scale $SCALE, $LAUNCHES launches: main window frame ${expected// /,} (extents ${extents// /,}), help window frame ${help_expected// /,} (x,y,width,height)"
