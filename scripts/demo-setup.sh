#!/usr/bin/env bash
# Makes the demo home that scripts/run.sh and the tests run the program in, and writes its
# settings as "<home>/env.sh" for them to source. The home is kept between runs (the program's
# documents and settings live in it); --fresh removes it and starts over.
#
#   scripts/demo-setup.sh [--fresh] [--release4] [--home DIR] [--build DIR]
#
# DIR defaults: the home build/demo, the build tree build (it must hold the stand-in, regsvr and
# the navigator control, which the script registers). DIR may also be an installation prefix
# that holds the program and its "demo" component (cmake --install --component demo): the
# stand-in in its bin/, the tools and the control in its private library folder, the stand-ins'
# answers in share/lindral/demo. The home:
#   registry/         the machine hive (LINDRAL_REGISTRY_DIR): the local installation, the
#                     client environment "Demo" and the stand-in's registration
#   config/, data/    the per-user settings (user hive) and data folders (XDG)
#   home/Documents, home/Desktop   the user's documents and desktop
#   root/             the local installation (LINDRAL_ROOT): templates, cache, log
#   tevo/             the client environment "Demo" (and with --release4 tevo4/, "Demo4"):
#                     bin/tw.exe with its version file,
#                     lib/user/demo.twc, the configuration of the back-end stand-in, and
#                     fixtures/, what the stand-in answers: the demo back end of the sources,
#                     which names the portal stand-in's address (LINDRAL_PORTAL_ADDRESS) as the
#                     portal server, so that a document signed on in the demo has its portal tab
#   launcher/launcher.twc   the configuration by which the stand-in also serves the desktop
#                     client that the navigator control's launcher atoms start
#   central/          a central installation of the same machine (scripts/run.sh --central
#                     starts the program from it): its settings file (Lindral.ini), which has it
#                     look for the administrator's message, and that message, msg/message.txt
#   journal.jsonl     what the stand-in was asked
#   data/applications/lindral-demo-text-viewer.desktop, config/mimeapps.list   the desktop's
#                     program for text files in the demo: xmessage (of x11-utils, which
#                     scripts/install-deps.sh installs) shows them, so that the file-based
#                     activity's document opens on any machine
# Nothing outside the home is written.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
home="$repo/build/demo"
build="$repo/build"
fresh=0
release4=0
while [ $# -gt 0 ]; do
    case "$1" in
        --fresh) fresh=1 ;;
        --release4) release4=1 ;;
        --home) home="$2"; shift ;;
        --build) build="$2"; shift ;;
        *) echo "demo-setup.sh: unknown argument $1" >&2; exit 2 ;;
    esac
    shift
done
standin="$build/bin/lindral-standin-backend"
regsvr="$build/bin/regsvr"
control="$build/bin/sitewalker.so"
answers="$repo/standins/backend/demo"
if [ -d "$build/share/lindral" ]; then
    # An installed prefix: its private library folder is lib/lindral or lib/<triplet>/lindral.
    for folder in "$build"/lib/lindral "$build"/lib*/lindral "$build"/lib/*/lindral; do
        if [ -f "$folder/regsvr" ]; then
            regsvr="$folder/regsvr"
            control="$folder/sitewalker.so"
            break
        fi
    done
    answers="$build/share/lindral/demo/backend"
    if [ ! -d "$answers" ] || [ ! -f "$standin" ]; then
        echo "demo-setup.sh: $build holds no demo: install it with" \
             "cmake --install <build> --prefix $build --component demo" >&2
        exit 1
    fi
fi
for built in "$standin" "$regsvr" "$control"; do
    if [ ! -f "$built" ]; then
        echo "demo-setup.sh: $built is not built" >&2
        exit 1
    fi
done
control="$(cd "$(dirname "$control")" && pwd)/$(basename "$control")"
mkdir -p "$(dirname "$home")"
home="$(cd "$(dirname "$home")" && pwd)/$(basename "$home")"
[ "$fresh" -eq 1 ] && rm -rf "$home"

# A value of a registry hive file: backslashes and quotes escaped.
hive_text() {
    local text=${1//\\/\\\\}
    printf '"%s"' "${text//\"/\\\"}"
}

if [ ! -f "$home/env.sh" ]; then
    mkdir -p "$home"/{registry,config/lindral,data,home/Documents,home/Desktop,tmp}
    mkdir -p "$home"/root/{templates,cache,log,msg}
    mkdir -p "$home"/tevo/{bin,lib/user}
    storage="$home/tevo/lib/user"
    # The portal stand-in's port, kept with the home: the documents store the portal's address.
    # The first port from 37061 on that nothing answers on now.
    portal_port=37061
    while [ "$portal_port" -lt 37261 ] &&
        (exec 3<>"/dev/tcp/127.0.0.1/$portal_port") 2>/dev/null; do
        portal_port=$((portal_port + 1))
    done

    # The client program of the environment and its version record (four numbers, then the
    # version strings as name=value).
    : > "$home/tevo/bin/tw.exe"
    cat > "$home/tevo/bin/tw.exe.version" <<VERSION
8.1.0.0
Comments=
CompanyName=Tevo
FileDescription=Tevo Windows
FileVersion=8.1.0.0
InternalName=tw
LegalCopyright=
LegalTrademarks=
OriginalFilename=tw.exe
ProductName=Tevo Windows
ProductVersion=8.1
VERSION

    cat > "$storage/demo.twc" <<TWC
; The demo's client configuration: the back-end stand-in answers for the client program.
[ApplicationServer]
tse=$home/tevo
tshell=bshell
command=

[Remote]
hostname=localhost

[Automation]
className=Tevo.Application

[Standin]
release=5
fixtures=$home/tevo/fixtures
journal=$home/journal.jsonl
TWC

    cat > "$home/registry/machine.reg" <<HIVE
; Lindral registry hive. Keys in [brackets], one value a line.

[SOFTWARE\\Tevo\\Lindral]
"Location"=$(hive_text "$home/root")

[SOFTWARE\\Tevo\\Demo]
"TSE"=$(hive_text "$home/tevo")
HIVE

    cat > "$home/config/lindral/user.reg" <<HIVE
; Lindral registry hive. Keys in [brackets], one value a line.

[Software\\Tevo\\Demo\\Configuration]
"StoragePath"=$(hive_text "$storage")
"Default"=$(hive_text "$storage/demo.twc")
HIVE

    cat > "$home/env.sh" <<ENV
# The demo home's settings, for scripts/run.sh and the tests: source it.
export HOME=$(printf %q "$home/home")
export XDG_CONFIG_HOME=$(printf %q "$home/config")
export XDG_DATA_HOME=$(printf %q "$home/data")
export XDG_DOCUMENTS_DIR=$(printf %q "$home/home/Documents")
export XDG_DESKTOP_DIR=$(printf %q "$home/home/Desktop")
export LINDRAL_ROOT=$(printf %q "$home/root")
export LINDRAL_REGISTRY_DIR=$(printf %q "$home/registry")
export LINDRAL_DEMO_HOME=$(printf %q "$home")
export LINDRAL_PORTAL_ADDRESS=127.0.0.1:$portal_port
ENV
fi

# The central installation: a folder that users start the program from as from a network share.
# The machine's "Location" names the local installation (root/), so a copy whose root is this
# folder is not the local one. Its administrator has it look for a new message every 15 seconds
# and has left one.
central="$home/central"
if [ ! -f "$central/Lindral.ini" ]; then
    mkdir -p "$central"/{templates,msg}
    printf '[Settings]\nAutoMessage=1\n' > "$central/Lindral.ini"
    cat > "$central/msg/message.txt" <<'MESSAGE'
From the administrator of the demo's central installation:
the back end is closed for maintenance on Saturday from 08:00 to 12:00.
Please save your documents before then.
MESSAGE
fi

# The desktop's program for text files, as the file-based activity's document is opened (through
# xdg-open): a window that shows the file, from the packages that the build installs anyway.
mkdir -p "$home/data/applications"
cat > "$home/data/applications/lindral-demo-text-viewer.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=Demo Text Viewer
Comment=Shows a text file (the Lindral demo's viewer)
Exec=xmessage -file %f
MimeType=text/plain;
Terminal=false
NoDisplay=true
ENTRY
if ! grep -qs '^text/plain=' "$home/config/mimeapps.list"; then
    printf '[Default Applications]\ntext/plain=lindral-demo-text-viewer.desktop\n' \
        >> "$home/config/mimeapps.list"
fi

# With --release4, a second client environment "Demo4" of release 4 (client version "T40c")
# beside the first: its own configuration and automation class (-cfg:Tevo.Application4),
# answered by the same stand-in as of release 4. Being of the version that reads as newer, it
# becomes the sign-on wizard's first choice.
if [ "$release4" -eq 1 ] && [ ! -f "$home/tevo4/lib/user/demo4.twc" ]; then
    mkdir -p "$home"/tevo4/{bin,lib/user}
    : > "$home/tevo4/bin/tw.exe"
    printf '%s\n' 4.0.0.0 Comments= CompanyName=Tevo "FileDescription=Tevo Windows" \
        FileVersion=T40c InternalName=tw LegalCopyright= LegalTrademarks= OriginalFilename=tw.exe \
        "ProductName=Tevo Windows" ProductVersion=T40c > "$home/tevo4/bin/tw.exe.version"
    sed -e "s|^tse=.*|tse=$home/tevo4|" -e 's|^className=.*|className=Tevo.Application4|' \
        -e '/^className=/a classId={00000000-4000-11CE-AAA8-00608C50C597}' \
        -e 's|^release=5|release=4|' "$home/tevo/lib/user/demo.twc" \
        > "$home/tevo4/lib/user/demo4.twc"
    printf '\n[SOFTWARE\\Tevo\\Demo4]\n"TSE"=%s\n' "$(hive_text "$home/tevo4")" \
        >> "$home/registry/machine.reg"
    printf '\n[Software\\Tevo\\Demo4\\Configuration]\n"StoragePath"=%s\n"Default"=%s\n' \
        "$(hive_text "$home/tevo4/lib/user")" "$(hive_text "$home/tevo4/lib/user/demo4.twc")" \
        >> "$home/config/lindral/user.reg"
fi

# The stand-in's answers: the demo back end of the sources (linked, so that changes to it count
# at once), and the portal server it names, the portal stand-in of scripts/run.sh.
(
    # shellcheck source=/dev/null
    . "$home/env.sh"
    fixtures="$home/tevo/fixtures"
    rm -rf "$fixtures"
    mkdir -p "$fixtures/oqzdllreadmenu"
    # Each answer linked, but for those that name a file of the home ("@DEMO_HOME@"): those are
    # written with the home's path.
    source="$answers/oabrtlindral"
    (cd "$source" && find . -type f) | while read -r answer; do
        mkdir -p "$(dirname "$fixtures/oabrtlindral/$answer")"
        if grep -q '@DEMO_HOME@' "$source/$answer"; then
            sed "s|@DEMO_HOME@|$home|g" "$source/$answer" > "$fixtures/oabrtlindral/$answer"
        else
            ln -s "$source/$answer" "$fixtures/oabrtlindral/$answer"
        fi
    done
    # The document of the demo's file-based activity, which the starter opens (the user's own
    # changes to it are kept).
    if [ ! -f "$home/home/Documents/payment-run.txt" ]; then
        cp "$answers/files/payment-run.txt" "$home/home/Documents/"
    fi
    for answer in "$answers/oqzdllreadmenu/"*; do
        ln -s "$answer" "$fixtures/oqzdllreadmenu/"
    done
    if [ -n "${LINDRAL_PORTAL_ADDRESS:-}" ]; then
        printf '%s\n' "$LINDRAL_PORTAL_ADDRESS" > "$fixtures/oqzdllreadmenu/tdnp_server.txt"
    fi
)

# The stand-in registers itself as the client's automation server (again on every run, so that
# it is the one of this build).
(
    # shellcheck source=/dev/null
    . "$home/env.sh"
    "$standin" /RegServer /Automation "$home/tevo/lib/user/demo.twc"
    if [ -f "$home/tevo4/lib/user/demo4.twc" ]; then
        "$standin" /RegServer /Automation "$home/tevo4/lib/user/demo4.twc"
    fi
    # The navigator control's launcher atoms create the back end's desktop client by a class id
    # of their own: the stand-in serves that class too, from a configuration of its own. It is
    # kept out of the environment's configuration folder, which the sign-on wizard lists (a home
    # made before kept it there).
    rm -f "$home/tevo/lib/user/launcher.twc"
    mkdir -p "$home/launcher"
    cat > "$home/launcher/launcher.twc" <<TWC
; The back-end stand-in as the desktop client that the navigator control's launcher atoms reach.
[Automation]
className=Tevo.DesktopClient
classId={00000000-5000-11CE-AAA8-00608C50C597}

[Standin]
release=5
fixtures=$answers
journal=$home/journal.jsonl
TWC
    "$standin" /RegServer /Automation "$home/launcher/launcher.twc"
    # The navigator control, as the installer registers it: without it the program's start-up
    # check stops to ask for a repair.
    "$regsvr" "$control" >/dev/null
)
