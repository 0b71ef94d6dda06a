# Sourced by the scripts that run the real program in the demo home while an outside party
# misbehaves (after demo_home_under_xvfb.sh, inside the X server): a window manager on the
# display, the program's objects readable on the accessibility bus, and the checks that the
# program answers its user and ends within a few seconds of SIGTERM.
# shellcheck shell=bash

# shellcheck source=../../support/program_under_xvfb.sh
. "$source_dir/tests/support/program_under_xvfb.sh"
tree_tool="$build_dir/bin/accessible_tree"

# A window manager, as on a desktop: it decorates, focuses and stacks the windows.
openbox --sm-disable --config-file /dev/null > "$out/openbox.log" 2>&1 &
window_manager=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
# The program lets a screen reader (here accessible_tree) read its windows, on the session's
# accessibility bus, which is started before the program looks for it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress > "$out/a11y-bus.txt" 2>&1 ||
    fail "the session has no accessibility bus"

helpers=()
cleanup() {
    [ -n "$program" ] && kill -KILL "$program" 2>/dev/null
    for helper in "${helpers[@]}"; do
        kill -CONT "$helper" 2>/dev/null
        kill -KILL "$helper" 2>/dev/null
    done
    kill "$window_manager" 2>/dev/null
    true
}
trap cleanup EXIT

# Starts the program signed on to the demo from the command line; waits for its main window and
# the back end's connection.
start_signed_on() {
    start_program "$build_dir/bin/lindral" -cfg:Tevo.Application -usr:demo -com:100 -ver:1 \
        -prj:DEMO
    wait_for_main_window || fail "no main window"
    wait_for_back_end 30 || fail "the program did not connect to the back end"
}

# The main window, captioned "Lindral" (and then "Lindral - [<document>]"), is the first window
# so captioned; it is kept, as a prompt is captioned "Lindral" too.
main_id=
main_window() { echo "$main_id"; }
wait_for_main_window() {
    wait_for_windows '^Lindral( - .*)?$' 1 30 || return 1
    main_id=$(windows_named '^Lindral( - .*)?$' | head -1)
}
focus_main_window() {
    local main
    main=$(main_window)
    [ -n "$main" ] && xdotool windowactivate --sync "$main" 2>/dev/null
    true
}

# What a screen reader finds of the program now ("<role>\t<name>\t<showing|hidden>", indented by
# depth), also kept in $out/$1.tree.
accessible_tree() {
    "$tree_tool" "$program" > "$out/$1.tree" 2>> "$out/accessible_tree.log" || true
    cat "$out/$1.tree"
}
# Waits up to $2 seconds until the screen reader finds, among the program's showing objects, one
# line matching each of the extended regular expressions $3... (role, tab, name); the last tree
# read is kept as $out/$1.tree.
wait_until_shown() {
    local what=$1 seconds=$2
    shift 2
    local deadline=$((SECONDS + seconds)) pattern missing
    while :; do
        missing=
        accessible_tree "$what" > "$out/$what.now"
        for pattern in "$@"; do
            grep -Eq "^ *$pattern	showing\$" "$out/$what.now" || missing=$pattern
        done
        [ -z "$missing" ] && return 0
        [ "$SECONDS" -ge "$deadline" ] && break
        sleep 0.3
    done
    echo "not shown: $missing" >> "$out/accessible_tree.log"
    return 1
}

# SIGTERM ends the program within $2 ms, with exit code 0 (what it was showing: $1).
ends_by_sigterm_within() {
    local what=$1 bound_ms=$2
    import -window root "$out/before-sigterm.png" 2>/dev/null || true
    local started elapsed rc=0
    started=$(date +%s%N)
    kill -TERM "$program"
    while kill -0 "$program" 2>/dev/null; do
        elapsed=$((($(date +%s%N) - started) / 1000000))
        [ "$elapsed" -gt $((bound_ms + 10000)) ] && break
        sleep 0.05
    done
    elapsed=$((($(date +%s%N) - started) / 1000000))
    if kill -0 "$program" 2>/dev/null; then
        kill -KILL "$program" 2>/dev/null || true
    fi
    wait "$program" || rc=$?
    program=
    echo "SIGTERM during $what: ended after $elapsed ms, exit code $rc"
    [ "$elapsed" -le "$bound_ms" ] ||
        fail "SIGTERM during $what ended the program after $elapsed ms (more than $bound_ms)"
    [ "$rc" -eq 0 ] || fail "the program ended by SIGTERM during $what with exit code $rc"
}

# Neither sanitizer reported anything of the program's run.
no_sanitizer_report() {
    if grep -Eq 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$out/program.log"; then
        fail "the sanitizer reported on the program's run (see program.log)"
        grep -E -A30 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$out/program.log" | head -60
    fi
}
