#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need.
set -euo pipefail

packages=(
    build-essential g++ cmake ninja-build pkg-config
    libgtest-dev libgmock-dev
    libexpat1-dev
    qt6-base-dev
    dbus-daemon dbus-session-bus-common
    # The tests watch the calls on the bus with dbus-monitor.
    dbus-bin
    # The COM tests type into a window while a call waits, through the window-system interface.
    qt6-base-private-dev
    # Qt Widgets at run time; libqt6gui6 holds the offscreen platform that the GUI tests use,
    # and offscreen needs a font for text metrics.
    libqt6widgets6 libqt6gui6 fonts-dejavu-core
    # "Arial" in the process diagrams is the metric-compatible Liberation Sans.
    fonts-liberation2
    # The fuzz targets (clang with libFuzzer's runtime) and the benchmarks.
    clang libclang-rt-14-dev libbenchmark-dev
    # The tagged text reader's benchmark reads the same tree as XML through pugixml too.
    libpugixml-dev
    # Copying diagrams as SVG; printing them to PDF, which the tests render back to pixels.
    qt6-svg-dev poppler-utils
    # The program end to end on a virtual display, found by its window and photographed. The
    # demo's program for text files is xmessage of x11-utils (scripts/demo-setup.sh).
    xvfb xauth x11-utils imagemagick
    # A window manager on the virtual display: which window has the focus and is in front.
    openbox
    # A file dragged from another program onto the work bar, the pointer moved through XTest.
    xdotool
    # The program end to end under a window manager while outside parties misbehave, its
    # windows read on the session's accessibility bus (gdbus asks the session bus).
    openbox at-spi2-core libglib2.0-bin
    # The information pane's browser: the web engine in the plain build.
    qt6-webengine-dev
    # A locale with a decimal comma (de_DE.UTF-8, made below): numbers in files read the same
    # whatever the user's locale; and one with its own case folding (tr_TR.UTF-8).
    locales
    # The installed desktop entry is validated, and the document type is looked up as a file
    # manager looks it up.
    desktop-file-utils xdg-utils shared-mime-info libfile-mimeinfo-perl
    # The installed AppStream metainfo is validated; the installed man page is formatted.
    appstream man-db
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
    "${as_root[@]}" apt-get update -q
    "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A locale whose case folding differs from ASCII's (tr_TR.UTF-8: "I" is not the capital of "i"):
# the words the program compares fold the same in every locale.
made_locale=0
for want in de_DE tr_TR; do
    locale -a 2>/dev/null | grep -qix "$want.utf8" && continue
    "${as_root[@]}" sed -i "s/^# *\($want.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$want.UTF-8 UTF-8" /etc/locale.gen ||
        echo "$want.UTF-8 UTF-8" | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
    made_locale=1
done
[ "$made_locale" -eq 0 ] || "${as_root[@]}" locale-gen
