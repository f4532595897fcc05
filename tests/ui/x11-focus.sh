#!/usr/bin/env bash
# Runs the X11 focus tests of ui_tests on a private Xvfb display under openbox,
# then the stacking tests on the same display without a window manager.
# Usage: x11-focus.sh UI_TESTS_BINARY
set -euo pipefail
binary=$1
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "x11-focus: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the pipe.
exec {fd}< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
pids+=($!)
read -r -t 10 -u "$fd" number || { echo "x11-focus: Xvfb did not start"; exit 1; }
export DISPLAY=":$number"

openbox --sm-disable >/dev/null 2>&1 &
openbox=$!
pids+=($openbox)
# Give the window manager a moment to take the screen (bounded).
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

status=0
QT_QPA_PLATFORM=xcb timeout 60 "$binary" --gtest_filter='X11Focus.*' --gtest_brief=1 || status=$?

# Then on the bare server: a window raised over the panel goes to the very top.
kill "$openbox"
wait "$openbox" 2>/dev/null || true
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || break
  sleep 0.1
done
QT_QPA_PLATFORM=xcb timeout 60 "$binary" --gtest_filter='X11Bare.*' --gtest_brief=1 || status=$?
exit "$status"
