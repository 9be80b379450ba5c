#!/usr/bin/env bash
# Runs one test program against a real X server of its own: a fresh Xvfb on a
# free display and metacity managing it, so that several of these sessions can
# run side by side (ctest -j). Everything started here is stopped on the way out;
# the exit status is the test program's.
#
#   x11-session.sh TEST_PROGRAM [ARGUMENTS...]
#
# X11_SESSION_DEPTH sets the screen's depth (24 unless set).
set -u

if [ $# -lt 1 ]; then
    echo "usage: $0 TEST_PROGRAM [ARGUMENTS...]" >&2
    exit 2
fi

for tool in Xvfb metacity xdpyinfo wmctrl xdotool xwininfo xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "x11-session: $tool is not installed" >&2
        exit 2
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/x11-session.XXXXXX") || exit 2
xvfb_pid=
wm_pid=
test_pid=

finish() {
    local status=$?
    trap - EXIT INT TERM HUP
    [ -n "$test_pid" ] && kill "$test_pid" 2>/dev/null && wait "$test_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$wm_pid" ] && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
    exit "$status"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# Xvfb picks the display itself and reports it once it accepts connections:
# choosing a number here and starting it would race with parallel sessions.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 "1280x1024x${X11_SESSION_DEPTH:-24}" -nolisten tcp -noreset \
    3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
if ! read -r -t 30 display <"$work/displayfd" || [ -z "$display" ]; then
    echo "x11-session: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 2
fi
export DISPLAY=":$display"

ready=
for _ in $(seq 1 300); do
    if xdpyinfo >/dev/null 2>&1; then
        ready=1
        break
    fi
    sleep 0.1
done
if [ -z "$ready" ]; then
    echo "x11-session: display $DISPLAY does not answer" >&2
    exit 2
fi

# Qt warns on stderr without a private runtime directory; the tests read the
# player's stderr and must not see that.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

metacity --replace --sm-disable >"$work/metacity.log" 2>&1 &
wm_pid=$!
ready=
for _ in $(seq 1 300); do
    if wmctrl -m >/dev/null 2>&1; then
        ready=1
        break
    fi
    if ! kill -0 "$wm_pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if [ -z "$ready" ]; then
    echo "x11-session: metacity does not manage $DISPLAY" >&2
    cat "$work/metacity.log" >&2
    exit 2
fi

echo "x11-session: running on DISPLAY=$DISPLAY" >&2
# In the background, so that a stop request reaches the traps at once.
"$@" &
test_pid=$!
wait "$test_pid"
status=$?
test_pid=
exit "$status"
