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
# What the tests need besides.
TEST_PACKAGES=(libgtest-dev libgmock-dev)
BASE_PACKAGES=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}")
# What the editor needs besides to open a real window: Qt's Wayland platform
# (X11's comes with qt6-base-dev).
DESKTOP_PACKAGES=(qt6-wayland)

# The same packages on the other systems the README names, one entry per
# Debian package (several names separated by blanks; empty: not needed there).
# scripts/package-lists makes the README's table of dependencies from these
# lists, and a test checks that the README holds that table.
declare -A FEDORA_NAMES=(
    [cmake]=cmake [ninja-build]=ninja-build [g++]=gcc-c++ [qt6-base-dev]=qt6-qtbase-devel
    [libgl-dev]=mesa-libGL-devel [fonts-freefont-ttf]=gnu-free-sans-fonts
    [fonts-liberation]="liberation-sans-fonts liberation-narrow-fonts" [libxcb1-dev]=libxcb-devel
    [pkg-config]=pkgconf-pkg-config [libgtest-dev]=gtest-devel [libgmock-dev]=gmock-devel
    [qt6-wayland]=qt6-qtwayland
)
declare -A ARCH_NAMES=(
    [cmake]=cmake [ninja-build]=ninja [g++]=gcc [qt6-base-dev]=qt6-base [libgl-dev]=libglvnd
    [fonts-freefont-ttf]=gnu-free-fonts [fonts-liberation]=ttf-liberation [libxcb1-dev]=libxcb
    [pkg-config]=pkgconf [libgtest-dev]=gtest [libgmock-dev]="" [qt6-wayland]=qt6-wayland
)

# How to tell that a Debian package's part we use is there on any system:
# "command NAME", "pkg-config MODULE", "font FAMILY" or "file PATH", several
# separated by "|" (any one will do). A package without an entry is checked
# with dpkg only.
declare -A PACKAGE_PROBES=(
    [cmake]="command cmake"
    [ninja-build]="command ninja"
    [g++]="command g++"
    [clang]="command clang"
    [clang-format]="command clang-format"
    [pkg-config]="command pkg-config"
    [python3]="command python3"
    [strace]="command strace"
    [zip]="command zip"
    [unzip]="command unzip"
    [xvfb]="command Xvfb"
    [xauth]="command xauth"
    [xdotool]="command xdotool"
    [openbox]="command openbox"
    [x11-utils]="command xwininfo"
    [valgrind]="command valgrind"
    [man-db]="command man"
    [debootstrap]="command debootstrap"
    [dbus-daemon]="command dbus-run-session"
    [imagemagick]="command convert"
    [dbus]="command dbus-daemon"
    [locales]="command localedef"
    [wine]="command wine"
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
)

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
need_packages() { # debian-package...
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

# The test build: every target, warnings as errors, in TEST_BUILD.
build_for_tests() {
    configure_and_build "$TEST_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIVURE_WERROR=ON "$@"
}
