#!/usr/bin/env bash
# Reads the README's commands in the order it gives them (its command blocks
# and the commands quoted in its text) and checks that a newcomer typing them
# one after another can run each: the script or program it names is in the
# tree, or an earlier command made it (scripts/run and scripts/test make
# build/, scripts/package the .deb, installing the .deb the programs on the
# PATH). Commands that need root, hardware or a display are checked dry:
# scripts/run with FIELDSET_RUN_DRY prints what it would start.
#
#   tests/package/check_readme.sh SOURCE_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
cd "$1"
readme=README.md
failures=0
fail() {
  echo "README: $*" >&2
  failures=$((failures + 1))
}

# The commands, in order: lines of the plain ``` blocks (not json), less
# their comments, and `...` quotes in the text that start like a command.
commands=$(awk '
  /^```/ { if (open) { open = 0; inblock = 0 } else { open = 1; inblock = ($0 == "```") } ; next }
  inblock { sub(/[ \t]+#.*/, ""); if ($0 ~ /^[a-z.]/) print; next }
  open { next }
  {
    line = $0
    while (match(line, /`(sudo |scripts\/|build\/|cmake |fieldset|apt )[^`]*`/)) {
      print substr(line, RSTART + 1, RLENGTH - 2)
      line = substr(line, RSTART + RLENGTH)
    }
  }' "$readme")

# What the commands before have made.
build_made=0
built=()
deb_made=0
installed=0
run_builds=$(sed -n 's/.*--target \(.*\)$/\1/p' scripts/run | head -n 1)
for program in fieldset fieldset-cli trellis-sim; do
  [[ " $run_builds " == *" $program "* ]] || fail "scripts/run does not build $program"
done
grep -q 'cmake --build "$build" -j' scripts/test || fail "scripts/test does not build everything"

while IFS= read -r command; do
  [ -n "$command" ] || continue
  read -ra words <<<"$command"
  if [ "${words[0]}" = sudo ]; then
    # A root-password Debian has no sudo: the README must say what to type instead.
    grep -q 'has no `sudo`' "$readme" || fail "\"$command\" needs sudo and the README gives no root form"
    words=("${words[@]:1}")
  fi
  first=${words[0]}
  case $first in
    scripts/*)
      [ -x "$first" ] || fail "\"$command\": $first is not an executable script of the tree"
      case $first in
        scripts/run | scripts/test)
          build_made=1
          built+=(fieldset fieldset-cli trellis-sim)
          ;;
        scripts/package) deb_made=1 ;;
      esac
      if [ "$first" = scripts/run ]; then
        dry=$(FIELDSET_RUN_DRY=1 "${words[@]}") || fail "\"$command\" fails dry"
        app=$(sed -n 's/.*--app \([a-z]*\).*/\1/p' <<<"$command" | tail -n 1)
        if [ -n "$app" ] && [[ $command == *--sim* ]]; then
          grep -q "^fieldset .*--app $app" <<<"$dry" || fail "\"$command\" does not start the window on $app: $dry"
        fi
      fi
      ;;
    build/ | build/*.*)
      # The folder, or a file in it (the emulator's EEPROM): no command.
      ;;
    build/*)
      program=${first#build/}
      [ $build_made = 1 ] || fail "\"$command\": no command before it made build/"
      [[ " ${built[*]} " == *" $program "* ]] || fail "\"$command\": no command before it builds $first"
      ;;
    cmake)
      [ $build_made = 1 ] || fail "\"$command\": no command before it made build/"
      if [ "${words[1]}" = --build ]; then
        for ((i = 2; i < ${#words[@]}; i++)); do
          [ "${words[i]}" = --target ] && built+=("${words[i + 1]}")
        done
        # "cmake --build build --target X && build/X": the second half too.
        if [[ $command == *"&& build/"* ]]; then
          program=${command##*&& build/}
          program=${program%% *}
          [[ " ${built[*]} " == *" $program "* ]] || fail "\"$command\": build/$program is not the target built"
        fi
      fi
      ;;
    apt)
      if [ "${words[1]}" = install ]; then
        [ $deb_made = 1 ] || fail "\"$command\": no command before it made the package"
        installed=1
      fi
      ;;
    fieldset | fieldset-cli | trellis-sim)
      [ $installed = 1 ] || [ $build_made = 1 ] || fail "\"$command\": $first is neither installed nor built before"
      ;;
  esac
done <<<"$commands"

count=$(grep -c . <<<"$commands")
if [ $failures -gt 0 ]; then
  echo "README: $failures of its $count commands cannot be run as typed" >&2
  exit 1
fi
echo "README: all $count commands can be run in the order given"
