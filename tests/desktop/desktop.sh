# Shared by the desktop tests and the start-up benchmark under Wine: an X
# server of their own, a fresh Wine prefix, and the mouse and keyboard.
# Source it; it needs Xvfb, xdotool, xwininfo (x11-utils) and ImageMagick,
# and Wine for the Windows programs.

# The scripts' own: Wine's programs (WINE_PROGRAM...) and its prefix made once.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"
WINE="$WINE_PROGRAM"
WINESERVER="$WINESERVER_PROGRAM"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# The screen: 1024 x 768 at 96 DPI, as large in inches at other DPIs
# (SCREEN_DPI, set before sourcing this file).
SCREEN_DPI="${SCREEN_DPI:-96}"
SCREEN_WIDTH=$((1024 * SCREEN_DPI / 96))
SCREEN_HEIGHT=$((768 * SCREEN_DPI / 96))

# startDisplay DIR: an Xvfb of the screen's size on a free display number,
# which never resets (a desktop's server does not either); exports DISPLAY.
startDisplay() {
    local dir="$1"
    rm -f "$dir/display-number"
    Xvfb -displayfd 3 -screen 0 "${SCREEN_WIDTH}x${SCREEN_HEIGHT}x24" -noreset -nolisten tcp \
        3>"$dir/display-number" >"$dir/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local deadline=$((SECONDS + 20))
    while [ ! -s "$dir/display-number" ] && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.1
    done
    [ -s "$dir/display-number" ] || {
        echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2
        return 1
    }
    export DISPLAY=":$(head -1 "$dir/display-number")"
    unset WAYLAND_DISPLAY
}

stopDisplay() {
    [ -n "${XVFB_PID:-}" ] || return 0
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
}

# startWindowManager DIR: openbox on the display, for programs that need
# one to be closed by the user (the close box and Alt+F4 are the window
# manager's). Returns non-zero when there is none.
startWindowManager() {
    command -v openbox >/dev/null || return 1
    openbox --sm-disable >"$1/openbox.log" 2>&1 &
    OPENBOX_PID=$!
    local deadline=$((SECONDS + 20))
    while [ "$SECONDS" -lt "$deadline" ]; do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    return 1
}

stopWindowManager() {
    [ -n "${OPENBOX_PID:-}" ] || return 0
    kill "$OPENBOX_PID" 2>/dev/null || true
    wait "$OPENBOX_PID" 2>/dev/null || true
    OPENBOX_PID=
}

# makeWinePrefix DIR [desktop]: a fresh prefix in DIR (a copy of the one the
# scripts make once, scripts/lib/common.sh) with Wine's fonts in
# C:\windows\Fonts (without them "MS Sans Serif" is a wider fallback), and
# with "desktop" Wine's virtual desktop of the screen's size (without it and
# without a window manager Wine draws no frames), at the screen's DPI. Leaves
# one wineserver running for the prefix (stopWine ends it) so that each
# program starts in a moment.
makeWinePrefix() {
    wine_prefix_copy "$1"
    if [ "${2:-}" = desktop ]; then
        (
            unset DISPLAY
            "$WINESERVER" -p
            printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Software\Wine\Explorer]' \
                '"Desktop"="Default"' '' '[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]' \
                "\"Default\"=\"${SCREEN_WIDTH}x${SCREEN_HEIGHT}\"" '' >"$WINEPREFIX/desktop.reg"
            timeout 60 "$WINE" regedit /S "$(windowsPath "$WINEPREFIX/desktop.reg")" >/dev/null 2>&1
            # The processes started without a display go; the next program
            # starts Wine's desktop on the display.
            timeout 60 "$WINESERVER" -k 2>/dev/null || true
            timeout 60 "$WINESERVER" -w 2>/dev/null || true
        )
    fi
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    setPrefixDpi
    "$WINESERVER" -p
}

# copyWinePrefix FROM DIR: a copy of a prefix that makeWinePrefix made (its
# wineserver ended), with the virtual desktop and the DPI of this screen; a
# second prefix in a moment instead of a fresh one. Leaves its wineserver
# running, as makeWinePrefix does.
copyWinePrefix() {
    export WINEPREFIX="$2"
    rm -rf "$WINEPREFIX"
    cp -a "$1" "$WINEPREFIX"
    sed -i "s/^\"Default\"=\"[0-9]*x[0-9]*\"/\"Default\"=\"${SCREEN_WIDTH}x${SCREEN_HEIGHT}\"/" \
        "$WINEPREFIX/user.reg"
    setPrefixDpi
    "$WINESERVER" -p
}

# The screen's DPI as Wine's (HKCU\Control Panel\Desktop LogPixels), written
# into the prefix's registry file while no wineserver runs for it.
setPrefixDpi() {
    local file="$WINEPREFIX/user.reg" value
    value="$(printf 'dword:%08x' "$SCREEN_DPI")"
    sed -i '/^\[Control Panel\\\\Desktop\]/,/^$/{/^"LogPixels"=/d}' "$file"
    sed -i "/^\[Control Panel\\\\\\\\Desktop\]/a \"LogPixels\"=$value" "$file"
}

stopWine() {
    [ -n "${WINEPREFIX:-}" ] || return 0
    timeout 30 "$WINESERVER" -k 2>/dev/null || true
}

# The Windows form of a Linux path, as Wine's drive Z: shows it.
windowsPath() {
    local p="Z:$1"
    echo "${p//\//\\}"
}

# click X Y: the left button at a screen point.
click() {
    xdotool mousemove --sync "$1" "$2" click 1
    sleep 0.3
}

# keys KEY...: key presses by X key name (Tab, shift+Tab, Down, Return, ...).
keys() {
    xdotool key --delay 120 "$@"
    sleep 0.3
}

typeText() {
    xdotool type --delay 30 "$1"
    sleep 0.3
}

# screenshot FILE LEFT TOP WIDTH HEIGHT: a part of the screen as PNG, with
# the mouse pointer moved out of the way into the screen's corner.
screenshot() {
    xdotool mousemove $((SCREEN_WIDTH - 1)) $((SCREEN_HEIGHT - 1))
    sleep 0.2
    import -window root -crop "$4x$5+$2+$3" +repage "$1"
}
