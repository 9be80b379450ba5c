#!/usr/bin/env bash
# The real program on a Wayland compositor that never activates a window:
# weston's headless backend, as a desktop whose focus-stealing prevention holds
# back a window started without an activation token. The frames must load and
# play all the same. Nobody can look at a headless output, so playing is read
# from the player's own clock: its frame delay is a busy count, and only the
# playback loop counts. Starting up takes under a second of processor time; a
# player that has used three has loaded its frames and runs the loop.
#
#   plays-unactivated.sh PLAYER
set -u

if [ $# -ne 1 ]; then
    echo "usage: $0 PLAYER" >&2
    exit 2
fi
player=$1
command -v weston >/dev/null 2>&1 || { echo "plays-unactivated: weston is not installed" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/wayland-session.XXXXXX") || exit 2
weston_pid=
player_pid=
finish() {
    local status=$?
    trap - EXIT INT TERM HUP
    [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null && wait "$player_pid" 2>/dev/null
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    rm -rf "$work"
    exit "$status"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
unset DISPLAY QT_QPA_PLATFORM WAYLAND_SOCKET
export WAYLAND_DISPLAY=morvane-test

weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 \
    >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 1 300); do
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; then
    echo "plays-unactivated: weston did not start" >&2
    cat "$work/weston.log" >&2
    exit 2
fi

"$player" 2>"$work/player.err" &
player_pid=$!

# utime + stime, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$player_pid/stat" 2>/dev/null
}
ticks_per_second=$(getconf CLK_TCK)
wanted=$((ticks_per_second * 3))
played=
for _ in $(seq 1 600); do
    if ! kill -0 "$player_pid" 2>/dev/null; then
        wait "$player_pid"
        echo "plays-unactivated: the player ended (status $?):" >&2
        cat "$work/player.err" >&2
        exit 1
    fi
    ticks=$(cpu_ticks)
    if [ -n "$ticks" ] && [ "$ticks" -ge "$wanted" ]; then
        played=1
        break
    fi
    sleep 0.1
done
if [ -z "$played" ]; then
    echo "plays-unactivated: no playback within 60 s (the player used $(cpu_ticks) clock" \
         "ticks of $ticks_per_second a second): it waits for an activation that never comes" >&2
    exit 1
fi
if [ -s "$work/player.err" ]; then
    echo "plays-unactivated: the player wrote to stderr:" >&2
    cat "$work/player.err" >&2
    exit 1
fi
echo "plays-unactivated: the player plays on a compositor that never activated it"
exit 0
