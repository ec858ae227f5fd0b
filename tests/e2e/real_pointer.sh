#!/bin/sh
# Runs the window tests that need a real X server (RealPointer.*,
# RealScreen.*, RealStacking.*, RealKeyboard.*) on an Xvfb of their own with a 1024 x 768
# screen, and the screen table there at 150 % (QT_SCALE_FACTOR=1.5, as a
# laptop of 1024 x 768 pixels is set). RealStacking.* runs under openbox, a
# real window manager, when it is installed, and so does RealKeyboard.*. Exit 77 (skipped) only when no
# X server can be had.
#   real_pointer.sh <fieldset_window_tests> [gtest options]
set -u
tests="$1"
shift
for tool in xvfb-run Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done
screen="-screen 0 1024x768x24 -nolisten tcp"
status=0
xvfb-run -a -s "$screen" \
  env QT_QPA_PLATFORM=xcb "$tests" --gtest_filter='RealPointer.*:RealScreen.*' "$@" || status=1
xvfb-run -a -s "$screen" \
  env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.5 "$tests" \
  --gtest_filter='WindowsOnScreen.EveryWindowOpensInsideTheFreeArea' "$@" || status=1
# The window manager starts first; the tests skip should it not come up.
xvfb-run -a -s "$screen" sh -c '
  if command -v openbox >/dev/null 2>&1; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    for i in 1 2 3 4 5 6 7 8 9 10; do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.2
    done
  fi
  QT_QPA_PLATFORM=xcb "$0" --gtest_filter="RealStacking.*:RealKeyboard.*" "$@"
  rc=$?
  [ -n "${wm:-}" ] && kill "$wm"
  exit $rc' "$tests" "$@" || status=1
exit $status
