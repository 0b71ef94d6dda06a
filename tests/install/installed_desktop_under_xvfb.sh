#!/usr/bin/env bash
# The installed program started as a desktop starts it, on an X server of its own under a window
# manager, in a fresh demo home (its HOME and XDG folders inside the out dir) against the
# installed back-end stand-in:
#  - a document opened with xdg-open while a copy runs goes to the running copy, which shows it
#    and comes to the front over the window that was; the later start ends at once;
#  - the entry the program wrote for the document in the desktop's list of recent files, its
#    command run as a desktop runs it (the file URL put in, the name non-ASCII), does the same;
#  - SIGTERM ends the installed program within seconds, cleanly, at each point where a logout may
#    find it (as the build tree's sigterm_under_xvfb.sh checks the built one).
# The prefix's name has a non-ASCII letter. Passes when each of these holds.
#   installed_desktop_under_xvfb.sh <source dir> <build dir> <out dir>
set -euo pipefail
if [ -z "${INSTALLED_DESKTOP_PREFIX:-}" ]; then
    work=$3
    rm -rf "$work"
    mkdir -p "$work"
    # No blank in its name: the generic xdg-open of xdg-utils 1.1 splits the desktop entry's
    # quoted command at blanks.
    prefix="$work/prefix-ü"
    cmake --install "$2" --prefix "$prefix" --component lindral > "$work/install.log"
    cmake --install "$2" --prefix "$prefix" --component demo >> "$work/install.log"
    # The demo home is made for the prefix, and the run goes on under xvfb-run.
    INSTALLED_DESKTOP_PREFIX=$prefix exec "$0" "$1" "$prefix" "$work/run"
fi
# The exit codes are checked: under the sanitizer, the allocations that the system libraries
# behind Qt's X platform keep until exit are traced in full and left out of the leak check.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$1/tests/support/xvfb-lsan.supp"
# shellcheck source=../lindral/app/demo_home_under_xvfb.sh
. "$1/tests/lindral/app/demo_home_under_xvfb.sh"
prefix=$build_dir
lindral="$prefix/bin/lindral"
settings_root="$out/demo"
# shellcheck source=../support/program_under_xvfb.sh
. "$source_dir/tests/support/program_under_xvfb.sh"

# Nothing outside the out dir: the cache too, and the desktop's data folders are the prefix's
# (named by a link: xdg-mime splits them at blanks) and the system's.
export XDG_CACHE_HOME="$out/demo/cache"
mkdir -p "$XDG_CACHE_HOME"
ln -s "$prefix/share" "$out/share"
export XDG_DATA_DIRS="$out/share:/usr/local/share:/usr/share"
export XDG_CURRENT_DESKTOP=X-Generic
export XDG_RUNTIME_DIR="$out/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset XDG_DOCUMENTS_DIR

# The window manager, which gives the focus and stacks the windows.
openbox --sm-disable > "$out/openbox.log" 2>&1 &
window_manager=$!
other=
ending() {
    kill_program
    if [ -n "$other" ]; then kill "$other" 2>/dev/null || true; fi
    kill "$window_manager" 2>/dev/null
    wait 2>/dev/null || true
}
trap ending EXIT
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done

# The installed program at each point where a logout may find it, the first start in the fresh
# home first.
sigterm_at_every_point "$lindral"
sigterm_in_a_held_call "$lindral"

# Workplace documents in the settings format the program reads, one with a non-ASCII name.
docs="$out/demo/home/Documents"
mkdir -p "$docs"
for name in "Jürgen Plan.lxd" Handed.lxd; do
    cp "$source_dir/tests/fuzz/corpus/settings_store/plan.lxd" "$docs/$name"
done
[ "$(xdg-mime query default application/x-lindral-workplace 2>/dev/null)" = lindral.desktop ] ||
    fail "the installed entry does not open .lxd documents"

# The running copy, signed on from the command line.
start_program "$lindral" -cfg:Tevo.Application -usr:demo -com:100 -ver:1 -prj:DEMO
wait_for_windows "^Lindral" || fail "no main window on the running copy"
wait_for_back_end || fail "the running copy did not reach the back end"
sleep 1
main=$(windows_named "^Lindral" | head -1)
[ "$(settings_value LindralClosedCorrectly)" = 0 ] || fail "the running copy did not mark its run"

# Another program's window in front, with the focus.
xmessage -name in-front -title "In Front" "another program" &
other=$!
wait_for_windows "^In Front\$" || fail "the other program's window did not show"
xdotool windowactivate --sync "$(windows_named "^In Front\$" | head -1)" 2>/dev/null || true
# A start by the command $3..., named $1 in the messages, of the document $docs/$2: it ends
# within five seconds with exit code 0; the running copy goes on, shows the document (its name in
# the caption) as its only main window and is now the active program.
desktop_start() {
    local what=$1 document=$2
    shift 2
    local started ended code=0
    in_front_again
    started=$(date +%s%N)
    timeout 20 "$@" > "$out/later-$what.log" 2>&1 || code=$?
    ended=$(date +%s%N)
    [ "$code" -eq 0 ] || fail "the start by $what ended with exit code $code"
    [ $(((ended - started) / 1000000)) -lt 5000 ] ||
        fail "the start by $what took $(((ended - started) / 1000000)) ms"
    kill -0 "$program" 2>/dev/null || fail "the running copy ended after the start by $what"
    shows_document "$docs/$document" || fail "the running copy does not show $document ($what)"
    local caption
    for _ in $(seq 100); do
        caption=$(xdotool getwindowname "$main" 2>/dev/null || true)
        [ "$caption" = "Lindral - [$document]" ] && break
        sleep 0.1
    done
    [ "$caption" = "Lindral - [$document]" ] ||
        fail "the running copy's caption is '$caption' after the start by $what"
    # The active window is the running copy's: its main window, or a window it holds modal
    # (what the document brings may ask).
    local active='' owner=''
    for _ in $(seq 100); do
        active=$(xdotool getactivewindow 2>/dev/null || true)
        owner=$(xdotool getwindowpid "$active" 2>/dev/null || true)
        [ "$owner" = "$program" ] && break
        sleep 0.1
    done
    [ "$owner" = "$program" ] ||
        fail "the running copy did not come to the front ($what): $(xdotool getwindowname "$active" 2>&1) is"
    [ "$(windows_named "^Lindral" | wc -l)" -eq 1 ] ||
        fail "$(windows_named "^Lindral" | wc -l) main windows after the start by $what"
    import -window root "$out/after-$what.png" 2>/dev/null || true
}
in_front_again() {
    local window
    window=$(windows_named "^In Front\$" | head -1)
    [ -n "$window" ] && xdotool windowactivate --sync "$window" 2>/dev/null
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] ||
        fail "the other program's window did not take the focus"
}

desktop_start xdg-open "Jürgen Plan.lxd" xdg-open "$docs/Jürgen Plan.lxd"
desktop_start xdg-open-2 Handed.lxd xdg-open "$docs/Handed.lxd"
# The installed entry started from a menu, with no document (its field code left out): the
# running copy only comes to the front, still showing the last document.
eval "launcher=($(sed -n 's/^Exec=//p' "$prefix/share/applications/lindral.desktop" | sed 's/ *%[fFuU]//'))"
desktop_start menu-entry Handed.lxd "${launcher[@]}"

# The running copy ends with the session; the next one is to open the earlier document from the
# list of recent files (a document still open would only be named "already open").
end_by_sigterm "the running copy" running-copy
start_program "$lindral" -cfg:Tevo.Application -usr:demo -com:100 -ver:1 -prj:DEMO
wait_for_windows "^Lindral" || fail "no main window on the next running copy"
wait_for_back_end || fail "the next running copy did not reach the back end"
sleep 1
main=$(windows_named "^Lindral" | head -1)

# The command the list of recent files holds for the document, as a desktop reads it: the
# bookmark's application "lindral", its exec attribute unescaped and unquoted, the URL in place
# of %u, then split into words as a shell splits them.
recent="$XDG_DATA_HOME/recently-used.xbel"
recent_command() {
    perl -CSD -0777 -ne '
        sub text { my $t = shift; $t =~ s/&apos;/'"'"'/g; $t =~ s/&quot;/"/g; $t =~ s/&lt;/</g;
                   $t =~ s/&gt;/>/g; $t =~ s/&#(\d+);/chr($1)/ge; $t =~ s/&amp;/&/g; $t }
        while (/<bookmark\s[^>]*href="([^"]*)"(.*?)<\/bookmark>/gs) {
            my ($href, $body) = (text($1), $2);
            next unless $href =~ /$ENV{WANTED}$/;
            $body =~ /<bookmark:application\s[^>]*name="lindral"[^>]*exec="([^"]*)"/s or next;
            print "$href\n", text($1), "\n";
        }' "$recent"
}
for _ in $(seq 100); do
    [ -n "$(WANTED='J%C3%BCrgen%20Plan\.lxd' recent_command 2> /dev/null)" ] && break
    sleep 0.1
done
entry=$(WANTED='J%C3%BCrgen%20Plan\.lxd' recent_command 2>/dev/null || true)
if [ -z "$entry" ]; then
    fail "no recent file entry of the program for Jürgen Plan.lxd: $(cat "$recent" 2>&1)"
else
    url=$(sed -n 1p <<< "$entry")
    exec_line=$(sed -n 2p <<< "$entry")
    eval "unquoted=$exec_line"
    command=${unquoted//%u/$url}
    eval "words=($command)"
    echo "recent file entry: $url: ${words[*]}" >> "$out/recent.log"
    [ "${words[0]}" = "$lindral" ] ||
        fail "the recent file entry runs ${words[0]}, not the installed program"
    desktop_start recent-file "Jürgen Plan.lxd" "${words[@]}"
fi

# The end of the session ends the running copy, cleanly.
end_by_sigterm "the running copy" running-copy
[ "$status" -eq 0 ] && echo "installed program on the desktop: all checks passed"
exit "$status"
