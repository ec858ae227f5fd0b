#!/bin/sh
# Runs the window tests that need a real X server and a real pointer
# (RealPointer.*, RealScreen.*) on an Xvfb of their own with a 1024 x 768
# screen. Exit 77 (skipped) only when no X server can be had.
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
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  env QT_QPA_PLATFORM=xcb "$tests" --gtest_filter='RealPointer.*:RealScreen.*' "$@"
