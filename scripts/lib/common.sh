# Shared by the scripts: the project root, the build directories, and finding
# (or, on Debian, installing) what a script needs.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# The build of the tests (warnings as errors). The README's own build/ is the
# user's; no script changes its configuration.
TEST_BUILD="$ROOT/build-test"

# What the core, the tools and the editor need to build, named as Debian
# packages; the README lists the same for other systems.
BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgl-dev fonts-freefont-ttf fonts-liberation
    libxcb1-dev pkg-config)
# What the tests need besides (lld links the test programs, some four times
# as fast as GNU ld; without it they are linked as the product is).
TEST_PACKAGES=(libgtest-dev libgmock-dev lld)
BASE_PACKAGES=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}")
# What the editor needs besides to open a real window: Qt's Wayland platform
# (X11's comes with qt6-base-dev).
DESKTOP_PACKAGES=(qt6-wayland)
# What the benchmarks need to build.
BENCH_PACKAGES=(libbenchmark-dev libxcb-damage0-dev)
# What the test of the editor's windows under a window manager needs; in CI
# it must run, not skip.
WINDOW_MANAGER_PACKAGES=(xvfb openbox x11-utils xdotool)
# What the Windows build and its runs under Wine need.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64 googletest wine wine64)

# The same packages on the other systems the README names, one entry per
# Debian package (several names separated by blanks; empty: not needed there).
# scripts/package-lists makes the README's table of dependencies from these
# lists, and a test checks that the README holds that table.
declare -A FEDORA_NAMES=(
    [cmake]=cmake [ninja-build]=ninja-build [g++]=gcc-c++ [qt6-base-dev]=qt6-qtbase-devel
    [libgl-dev]=mesa-libGL-devel [fonts-freefont-ttf]=gnu-free-sans-fonts
    [fonts-liberation]="liberation-sans-fonts liberation-narrow-fonts" [libxcb1-dev]=libxcb-devel
    [pkg-config]=pkgconf-pkg-config [libgtest-dev]=gtest-devel [libgmock-dev]=gmock-devel [lld]=lld
    [qt6-wayland]=qt6-qtwayland
)
declare -A ARCH_NAMES=(
    [cmake]=cmake [ninja-build]=ninja [g++]=gcc [qt6-base-dev]=qt6-base [libgl-dev]=libglvnd
    [fonts-freefont-ttf]=gnu-free-fonts [fonts-liberation]=ttf-liberation [libxcb1-dev]=libxcb
    [pkg-config]=pkgconf [libgtest-dev]=gtest [libgmock-dev]="" [lld]=lld [qt6-wayland]=qt6-wayland
)

# How to tell that a Debian package's part we use is there on any system:
# "command NAME", "pkg-config MODULE", "font FAMILY" or "file PATH", several
# separated by "|" (any one will do). A package without an entry is checked
# with dpkg only.
declare -A PACKAGE_PROBES=(
    [ninja-build]="command ninja"
    [lld]="command ld.lld"
    [xvfb]="command Xvfb"
    [x11-utils]="command xwininfo"
    [man-db]="command man"
    [dbus-daemon]="command dbus-run-session"
    [imagemagick]="command import"
    [dbus]="command dbus-daemon"
    [locales]="command localedef"
    [wine64]="command wine64|file /usr/lib/wine/wine64"
    [fonts-wine]="file /usr/share/wine/fonts/sserife.fon"
    [g++-mingw-w64-x86-64]="command x86_64-w64-mingw32-g++"
    [binutils-mingw-w64-x86-64]="command x86_64-w64-mingw32-strip"
    [googletest]="file /usr/src/googletest/CMakeLists.txt"
    [libgtest-dev]="pkg-config gtest"
    [libgmock-dev]="pkg-config gmock"
    [libbenchmark-dev]="pkg-config benchmark"
    [qt6-base-dev]="pkg-config Qt6Widgets"
    [libgl-dev]="pkg-config gl"
    [libxcb1-dev]="pkg-config xcb"
    [libxcb-damage0-dev]="pkg-config xcb-damage"
    [fonts-freefont-ttf]="font FreeSans"
    [fonts-liberation]="font Liberation Sans Narrow"
    [emscripten]="command em++"
    [python3-fonttools]="file /usr/lib/python3/dist-packages/fontTools/subset/__init__.py"
    [nodejs]="command node"
)
# The packages found by a command of their own name.
for package in cmake g++ clang clang-format pkg-config python3 strace zip unzip file xauth xdotool \
    openbox valgrind debootstrap wine npm chromium firefox-esr; do
    PACKAGE_PROBES[$package]="command $package"
done
unset package

# True when one of the probes of a package finds it.
probe_finds() { # probes
    local probe kind name
    local IFS='|'
    for probe in $1; do
        kind="${probe%% *}"
        name="${probe#* }"
        case "$kind" in
        command) command -v "$name" >/dev/null 2>&1 && return 0 ;;
        pkg-config) command -v pkg-config >/dev/null 2>&1 && pkg-config --exists "$name" && return 0 ;;
        font) command -v fc-list >/dev/null 2>&1 && [ -n "$(fc-list ":family=$name" family)" ] && return 0 ;;
        file) [ -e "$name" ] && return 0 ;;
        esac
    done
    return 1
}

# What a package's probes look for, in words.
probe_words() { # probes
    local probe words=""
    local IFS='|'
    for probe in $1; do
        case "${probe%% *}" in
        command) probe="the command ${probe#* }" ;;
        pkg-config) probe="the pkg-config module ${probe#* }" ;;
        font) probe="the font ${probe#* }" ;;
        file) probe="the file ${probe#* }" ;;
        esac
        words="${words:+$words or }$probe"
    done
    echo "$words"
}

debian_installed() { # package
    command -v dpkg-query >/dev/null 2>&1 &&
        dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# Runs apt-get, waiting for another package manager's lock for up to
# RIVURE_APT_WAIT seconds (600 by default) rather than failing on it. Install
# waits with apt's own DPkg::Lock::Timeout; update takes the lock of the
# package lists, which that option does not cover, so it is retried.
apt_get() { # sudo-or-empty apt-get-arguments...
    local sudo="$1"
    shift
    local wait="${RIVURE_APT_WAIT:-600}"
    local deadline=$((SECONDS + wait)) output status told=no
    while :; do
        status=0
        output="$(DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout="$wait" \
            "$@" 2>&1)" || status=$?
        if [ "$status" -eq 0 ]; then
            return 0
        fi
        if ! grep -qE 'Could not get lock|Unable to lock|Unable to acquire' <<<"$output" ||
            [ "$SECONDS" -ge "$deadline" ]; then
            echo "$output" >&2
            return "$status"
        fi
        if [ "$told" = no ]; then
            echo "Waiting for another package manager to finish (apt-get $1)" >&2
            told=yes
        fi
        sleep 3
    done
}

apt_updated=no
# Makes sure the packages named (Debian names) are there: a package counts as
# there when its probe finds what we use of it, or dpkg has it installed. What
# is missing is installed with apt-get where that can be done; elsewhere the
# script stops and says what is missing.
# With RIVURE_COLLECT_PACKAGES set to a file, it only adds the names to that
# file, each with its probe, and ends the script: .ci/run asks each stage so
# for its packages and installs them all at once, so a stage names everything
# it needs in its first call, before it does anything else.
need_packages() { # debian-package...
    if [ -n "${RIVURE_COLLECT_PACKAGES:-}" ]; then
        local named
        for named in "$@"; do
            printf '%s\t%s\n' "$named" "${PACKAGE_PROBES[$named]:-}" >>"$RIVURE_COLLECT_PACKAGES"
        done
        exit 0
    fi
    local missing=() package
    for package in "$@"; do
        if [ -n "${PACKAGE_PROBES[$package]:-}" ] && probe_finds "${PACKAGE_PROBES[$package]}"; then
            continue
        fi
        debian_installed "$package" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=""
    [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1 && sudo="sudo"
    if command -v apt-get >/dev/null 2>&1 && command -v dpkg-query >/dev/null 2>&1 &&
        { [ "$(id -u)" -eq 0 ] || [ -n "$sudo" ]; }; then
        echo "Installing ${missing[*]}" >&2
        if [ "$apt_updated" = no ]; then
            apt_get "$sudo" update -qq
            apt_updated=yes
        fi
        apt_get "$sudo" install -y -qq --no-install-recommends "${missing[@]}"
        return
    fi

    {
        echo "Missing, and this system has no apt-get to install it with (or no sudo):"
        for package in "${missing[@]}"; do
            if [ -n "${PACKAGE_PROBES[$package]:-}" ]; then
                echo "  $(probe_words "${PACKAGE_PROBES[$package]}") (Debian package $package)"
            else
                echo "  the Debian package $package, or your system's package of the same"
            fi
        done
        echo "Install it with your system's package manager (README.md lists the packages per"
        echo "system) and run this script again."
    } >&2
    return 1
}

configure_and_build() { # build-dir cmake-args...
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

# The test build: every target, warnings as errors, optimized as a release is
# and with line tables only (-g1): a failing test's backtrace keeps its
# functions and lines, and a clean build takes some 20 % less time than with
# full debug information. The sanitizer build (Debug) keeps all of it.
TEST_BUILD_ARGS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIVURE_WERROR=ON
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

# The test build in TEST_BUILD.
build_for_tests() {
    configure_and_build "$TEST_BUILD" "${TEST_BUILD_ARGS[@]}" "$@"
}

# --- Shared by the CI stages -------------------------------------------------
# One build of each kind per run, so that a stage compiles nothing another
# stage has compiled already:
#   build_for_tests      the Linux test build, build-test/ (in CI with the
#                        benchmarks too): the core, the tools, the editor, the
#                        tests, tools/demogame
#   build_windows_tests  the Windows build of the same, build-windows/
#   wine_prefix_copy DIR a fresh Wine prefix, copied from one made once

# The Windows build (MinGW-w64): the core, the tools, the editor and the tests
# as .exe, in WINDOWS_BUILD; further arguments go to CMake.
WINDOWS_BUILD="$ROOT/build-windows"
build_windows_tests() {
    "$ROOT/scripts/build-windows" "$WINDOWS_BUILD" "$@"
}

# Wine's own programs: Debian's wine launcher warns about a missing 32-bit
# Wine, and our programs are 64-bit.
WINE_PROGRAM=wine
WINESERVER_PROGRAM=wineserver
[ -x /usr/lib/wine/wine64 ] && WINE_PROGRAM=/usr/lib/wine/wine64
[ -x /usr/lib/wine/wineserver64 ] && WINESERVER_PROGRAM=/usr/lib/wine/wineserver64

# wine_prefix_copy DIR: a fresh Wine prefix in DIR (whatever was there goes),
# as wineboot makes one with no display and without the Mono and Gecko
# installers; exports WINEPREFIX. The prefix is made once, in build-wine/, and
# copied (a second or so, against some 10 s for wineboot); it is made again
# when Wine's version changed.
wine_prefix_copy() { # dir
    local dir="$1" base="$ROOT/build-wine/prefix" version
    version="$("$WINE_PROGRAM" --version 2>/dev/null || echo unknown)"
    if [ ! -f "$base.made" ] || [ "$(cat "$base.made")" != "$version" ]; then
        rm -rf "$base" "$base.made"
        mkdir -p "$base"
        echo "Making the Wine prefix build-wine/prefix" >&2
        (
            export WINEPREFIX="$base" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
            unset DISPLAY WAYLAND_DISPLAY
            timeout 300 "$WINE_PROGRAM" wineboot -i >/dev/null 2>&1
            # The server writes the registry when it ends.
            timeout 60 "$WINESERVER_PROGRAM" -w 2>/dev/null
        ) || { echo "wineboot could not make a Wine prefix" >&2; return 1; }
        echo "$version" >"$base.made"
    fi
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    cp -a "$base" "$dir"
    export WINEPREFIX="$dir"
}
