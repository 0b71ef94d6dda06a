#!/usr/bin/env bash
# Checks that the folders of kesto/, platform/, sitewalker/, lindral/ and standins/ include only
# downward: a file may include its own folder and the folders of lower layers, never a folder of
# its own rank nor of a higher one. Exits non-zero and names every such include.
#
#   scripts/check-layers.sh [TREE]     (TREE: the checkout to check; default: this one)
#
# Needs bash, find, xargs and grep only.
set -euo pipefail
tree=${1:-"$(dirname "$0")/.."}
cd "$tree"

# The layers, bottom to top: one rank a line. Layers on one line have the same rank and may not
# include each other; folders joined by + make one layer. A file belongs to the longest folder
# (or file) of the table that holds it. Within a library the order is the one its CMake file adds
# the folders in. Words after # are notes.
layers='
kesto
platform/base
platform/include+platform/src
platform/com
platform/gui
platform/regsvr
sitewalker/core
sitewalker/draw
sitewalker/ui
sitewalker/net
sitewalker/ctrl
sitewalker/host
sitewalker                      # the module the program loads
lindral/model/bus
lindral/model/text
lindral/model/places
lindral/model/status
lindral/model/core
lindral/model/nodes
lindral/model/process
lindral/backend
lindral/document
lindral/shell/image
lindral/shell
lindral/shell/help
lindral/shell/servers
lindral/shell/workbar
lindral/dialogs lindral/diagrams
lindral/panes
lindral/panes/webengine         # the browser module the panes load
lindral/app
lindral/program
lindral/res/desktop             # the icon renderer the build runs; it uses only Qt
'

# The stand-ins of the systems the program talks to (its back end, the portal) stand beside the
# program, on the layer named first: they include that layer and those below it, and among
# themselves only downward as above; no layer of the table above includes them, as the program
# must meet the stand-ins only as it meets the real systems (the tests bring them together).
beside='
platform/gui
standins/journal
standins/backend standins/portal
standins/backend/server standins/portal/program
standins/backend/program
'

declare -A rank_of=() layer_named=() beside_of=()
# Reads a table ($1) into rank_of and layer_named, its ranks counting on from $rank; with $2 set,
# marks its layers as standing beside the program.
read_table() {
    local line layer folder
    while read -r line; do
        line=${line%%#*}
        [ -n "${line// /}" ] || continue
        rank=$((rank + 1))
        for layer in $line; do
            for folder in ${layer//+/ }; do
                [ -e "$folder" ] || { echo "check-layers: the table names $folder, which does not exist" >&2; exit 2; }
                rank_of[$folder]=$rank
                layer_named[$folder]=$layer
                [ -z "${2:-}" ] || beside_of[$folder]=1
            done
        done
    done <<< "$1"
}
rank=0
read_table "$layers"
# The stand-ins rank just above the layer they stand on.
base=$(sed -n '/[^[:space:]]/{s/[[:space:]].*//;p;q}' <<< "$beside")
[ -n "${rank_of[$base]+set}" ] || { echo "check-layers: the stand-ins stand on $base, which is in no layer" >&2; exit 2; }
base_rank=${rank_of[$base]}
rank=$base_rank
read_table "$(sed '0,/[^[:space:]]/{/[^[:space:]]/d}' <<< "$beside")" beside

# Sets $layer to the layer of the table that holds PATH (a file), or to nothing.
find_layer() {
    local path=$1
    layer=
    while true; do
        if [ -n "${layer_named[$path]+set}" ]; then layer=${layer_named[$path]}; return; fi
        [[ $path == */* ]] || return 0
        path=${path%/*}
    done
}

# Sets $path to PATH without its "." and ".." steps.
normalise() {
    local part parts=() IFS=/
    for part in $1; do
        case $part in
            ''|.) ;;
            ..) [ ${#parts[@]} -gt 0 ] && unset 'parts[${#parts[@]}-1]' ;;
            *) parts+=("$part") ;;
        esac
    done
    path="${parts[*]}"
}

# Where <...> includes are looked up: lindral/ (its folders include each other as <model/...>),
# the checkout (<sitewalker/...>) and every library's include/ folder.
roots=(lindral .)
while read -r dir; do roots+=("$dir"); done < <(find kesto platform sitewalker standins -type d -name include | sort)

sources=$(find kesto platform sitewalker lindral standins -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

failures=0
declare -A own_of=()
while IFS= read -r source; do
    find_layer "$source"
    own_of[$source]=$layer
    if [ -z "$layer" ]; then
        echo "$source: its folder is in no layer of scripts/check-layers.sh"
        failures=$((failures + 1))
    fi
done <<< "$sources"

# Every include line as FILE:LINE:TEXT.
include_line='^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'
while IFS= read -r hit; do
    [[ $hit =~ $include_line ]] || continue
    source=${BASH_REMATCH[1]} number=${BASH_REMATCH[2]} name=${BASH_REMATCH[4]}
    own=${own_of[$source]}
    [ -n "$own" ] || continue
    found=
    if [ "${BASH_REMATCH[3]}" = '"' ] && [ -f "${source%/*}/$name" ]; then
        found=${source%/*}/$name
    else
        for root in "${roots[@]}"; do
            if [ -f "$root/$name" ]; then found=$root/$name; break; fi
        done
    fi
    [ -n "$found" ] || continue                     # a system or Qt header
    normalise "$found"
    find_layer "$path"
    [ -n "$layer" ] && [ "$layer" != "$own" ] || continue
    own_beside=${beside_of[${own%%+*}]:-} layer_beside=${beside_of[${layer%%+*}]:-}
    if [ -n "$layer_beside" ] && [ -z "$own_beside" ]; then
        echo "$source:$number: includes $path, of $layer (a layer beside the program; $own includes none of them)"
        failures=$((failures + 1))
    elif [ -n "$own_beside" ] && [ -z "$layer_beside" ] && [ "${rank_of[${layer%%+*}]}" -gt "$base_rank" ]; then
        echo "$source:$number: includes $path, of $layer (a higher layer; $own includes only $base and lower layers)"
        failures=$((failures + 1))
    elif [ -n "$own_beside" ] && [ -z "$layer_beside" ]; then
        :
    elif [ "${rank_of[${layer%%+*}]}" -ge "${rank_of[${own%%+*}]}" ]; then
        if [ "${rank_of[${layer%%+*}]}" -eq "${rank_of[${own%%+*}]}" ]; then
            how="a layer of its own rank"
        else
            how="a higher layer"
        fi
        echo "$source:$number: includes $path, of $layer ($how; $own includes only lower layers)"
        failures=$((failures + 1))
    fi
done < <(xargs grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' <<< "$sources" || true)

if [ "$failures" -gt 0 ]; then
    echo "check-layers: $failures include(s) against the layers" >&2
    exit 1
fi
echo "check-layers: every include goes to its own folder or a lower layer"
