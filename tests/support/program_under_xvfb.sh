# Sourced by the scripts that drive the real program on an X server of their own (the build
# tree's and the installed copy's): finding its windows, reading its settings, starting it and
# ending it as a logout does. The caller sets `out` (logs and screenshots go there) and
# `settings_root` (the folder below which the program's per-user Lindral.ini lies).
# shellcheck shell=bash
status=0
fail() {
    echo "FAIL: $1"
    status=1
}

# The visible top-level windows whose caption matches the extended regular expression $1.
windows_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
# Waits up to $3 (default 20) seconds until at least $2 (default 1) windows' captions match $1.
# The program's first windows come slowly on a loaded machine and in the sanitizer build.
wait_for_windows() {
    local want=${2:-1} seconds=${3:-20}
    for _ in $(seq $((seconds * 10))); do
        [ "$(windows_named "$1" | wc -l)" -ge "$want" ] && return 0
        sleep 0.1
    done
    return 1
}
# The user's own settings: the demo home's central installation has a settings file of its own.
settings_file() { find "$settings_root" -name Lindral.ini -not -path '*/central/*' 2>/dev/null | head -1; }
# The value of the key $1 in the program's settings; empty while there are none.
settings_value() {
    local file
    file=$(settings_file)
    [ -n "$file" ] && sed -n "s/^$1=//p" "$file" | tr -d '\r' | tail -1
}
# Waits up to 10 s until the running program made $1 its active document (which it records as
# the last document).
shows_document() {
    for _ in $(seq 100); do
        [ "$(settings_value LastDocName)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
# How often the stand-in of the back end in the demo home was asked for an object.
back_end_creations() {
    cat "$LINDRAL_DEMO_HOME/journal.jsonl" 2>/dev/null | grep -c '"event":"create"' || true
}
# Waits up to $1 (default 20) seconds until the stand-in was asked for an object since the last
# start_program.
wait_for_back_end() {
    for _ in $(seq $((${1:-20} * 10))); do
        [ "$(back_end_creations)" -gt "$creations_before" ] && return 0
        sleep 0.1
    done
    return 1
}

# The program $1 with the arguments that follow, in the background: its id in `program`.
program=
creations_before=0
start_program() {
    creations_before=$(back_end_creations)
    "$@" >> "$out/program.log" 2>&1 &
    program=$!
}
kill_program() {
    if [ -n "$program" ]; then
        kill -KILL "$program" 2>/dev/null || true
        wait "$program" 2>/dev/null || true
        program=
    fi
}
# SIGTERM while $1 shows (its screenshot named by $2): the program ends within 5 seconds with
# exit code 0, and the run counts as closed correctly, as a run ended by File/Exit does.
end_by_sigterm() {
    local what=$1
    [ "$(settings_value LindralClosedCorrectly)" = 0 ] ||
        fail "no running marker in the settings during $what"
    import -window root "$out/before-sigterm-${2}.png" 2>/dev/null || true
    kill -TERM "$program"
    for _ in $(seq 50); do
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$program" 2>/dev/null; then
        fail "SIGTERM during $what did not end the program within 5 seconds"
        kill -KILL "$program" 2>/dev/null || true
    fi
    local rc=0
    wait "$program" || rc=$?
    program=
    [ "$rc" -eq 0 ] || fail "the program ended by SIGTERM during $what with exit code $rc"
    [ "$(settings_value LindralClosedCorrectly)" = 1 ] ||
        fail "the run ended by SIGTERM during $what did not count as closed correctly"
}

# The program $1, started in the demo home, ends by SIGTERM at each point where a logout may
# find it: the sign-on wizard of the first start, the file dialog of File/Open, a message box at
# start-up, and the wait for a back end that holds its answer.
sigterm_at_every_point() {
    local lindral=$1
    # The first start of the local installation asks for the new document's sign-on.
    start_program "$lindral"
    if wait_for_windows "^Sign on Wizard\$"; then
        sleep 0.5
        end_by_sigterm "the first start's sign-on wizard" wizard
    else
        fail "the first start showed no sign-on wizard"
        kill_program
    fi

    # Signed on from the command line; File/Open's dialog.
    start_program "$lindral" -cfg:Tevo.Application -usr:demo -com:100 -ver:1 -prj:DEMO
    wait_for_windows "^Lindral\$" || fail "no main window"
    wait_for_back_end || fail "the program did not reach the back end"
    sleep 1
    local main
    main=$(windows_named "^Lindral\$" | head -1)
    if [ -n "$main" ]; then
        xdotool windowfocus --sync "$main" 2>/dev/null || true
        xdotool key --window "$main" ctrl+o
    fi
    if wait_for_windows "^Open\$"; then
        sleep 0.5
        end_by_sigterm "the file dialog" file-dialog
    else
        fail "Ctrl+O showed no file dialog"
        end_by_sigterm "the main window" main
    fi

    # A document named on the command line that does not exist: the message box says so.
    start_program "$lindral" "$out/missing.lxd"
    if wait_for_windows "^Lindral\$" 2; then
        sleep 0.5
        end_by_sigterm "a message box" message-box
    else
        fail "no message box for the missing document"
        end_by_sigterm "the main window" main
    fi
}

# The program $1, signed on in the demo home while the back end holds its answers: SIGTERM comes
# while the program waits inside its call to the back end.
sigterm_in_a_held_call() {
    local lindral=$1
    local configuration switches
    configuration=$(find "$LINDRAL_DEMO_HOME/tevo" -name demo.twc | head -1)
    switches="$(dirname "$configuration")/held.ini"
    printf '[Faults]\ndelay=30000\n' > "$switches"
    cp "$configuration" "$out/demo.twc.kept"
    printf 'switches=held.ini\n' >> "$configuration"
    local calls_before
    calls_before=$(cat "$LINDRAL_DEMO_HOME/journal.jsonl" 2>/dev/null | grep -c '"member":"Timeout"' || true)
    start_program "$lindral" -cfg:Tevo.Application -usr:demo -com:100 -ver:1 -prj:DEMO
    # The timeout is set and read back just before the first call that the back end holds.
    local waiting=0
    for _ in $(seq 200); do
        if [ "$(cat "$LINDRAL_DEMO_HOME/journal.jsonl" 2>/dev/null | grep -c '"member":"Timeout"' || true)" -ge $((calls_before + 3)) ]; then
            waiting=1
            break
        fi
        sleep 0.1
    done
    [ "$waiting" -eq 1 ] || fail "the program did not call the held back end"
    sleep 1
    end_by_sigterm "a call that the back end holds" held-call
    # The stand-in's own wait ends by itself; it is not waited for.
    cp "$out/demo.twc.kept" "$configuration"
    rm -f "$switches"
    local standin
    for standin in $(sed -n 's/^{"event":"start","pid":\([0-9]*\).*/\1/p' "$LINDRAL_DEMO_HOME/journal.jsonl"); do
        kill "$standin" 2>/dev/null || true
    done
}
