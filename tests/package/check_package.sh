#!/usr/bin/env bash
# Checks what a person's system gets from a built tree: `cmake --install` into a
# scratch prefix, the desktop entry, the AppStream data and the manual pages
# through their validators, the rack file type and the desktop entry opening
# a rack file, the bash completions, then the Debian package built by CPack:
# lintian without an error or warning, unpacked, with --help and --version of
# its three programs answered where no display exists.
#
#   tests/package/check_package.sh BUILD_DIR VERSION
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR VERSION" >&2; exit 2; }
build=$(cd "$1" && pwd)
version=$2
app_id=org.fieldset.fieldset
programs=(fieldset fieldset-cli trellis-sim)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "check_package: $*" >&2
  exit 1
}
# Validators and man speak in the C locale's words, whatever the caller's.
export LC_ALL=C.UTF-8

# --- Install into a scratch prefix ----------------------------------------------------
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || {
  cat "$scratch/install.log" >&2
  fail "cmake --install failed"
}
for file in "${programs[@]/#/bin/}" \
  share/applications/$app_id.desktop \
  share/icons/hicolor/scalable/apps/$app_id.svg \
  share/metainfo/$app_id.metainfo.xml; do
  [ -e "$prefix/$file" ] || fail "cmake --install did not install $file"
done

desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "the AppStream data is not valid"
# The tree as a whole: the launchable desktop entry and the icon the data names are there.
appstreamcli validate-tree --no-net "$prefix" || fail "the installed tree fails appstreamcli validate-tree"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "the AppStream data does not name release $version"

appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" >"$scratch/as.log" 2>&1 ||
  fail "the AppStream data has pedantic notes: $(cat "$scratch/as.log")"
for tag in project_license metadata_license developer_name; do
  grep -q "<$tag>" "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "the AppStream data has no <$tag>"
done
# An address nobody can reach is no help to a person reading a software centre.
if grep -Eo '(https?://|@)[^<" ]*' "$prefix/share/metainfo/$app_id.metainfo.xml" | grep -q .; then
  fail "the AppStream data names an address: $(grep -Eo '(https?://|@)[^<\" ]*' "$prefix/share/metainfo/$app_id.metainfo.xml")"
fi

# --- Rack files: their MIME type, and the desktop entry opening one ----------------------
mime=$prefix/share/mime/packages/$app_id.xml
[ -f "$mime" ] || fail "no MIME type installed for rack files"
grep -q 'glob pattern="\*.fieldset.json"' "$mime" || fail "the MIME type does not match *.fieldset.json"
type=$(sed -n 's/.*mime-type type="\([^"]*\)".*/\1/p' "$mime")
grep -qx "MimeType=$type;" "$prefix/share/applications/$app_id.desktop" ||
  fail "the desktop entry does not open $type"
if command -v update-mime-database >/dev/null; then
  update-mime-database "$prefix/share/mime" || fail "update-mime-database refuses $mime"
  grep -q "$type" "$prefix/share/mime/globs2" || fail "the MIME database does not list $type"
fi
# The file manager runs the Exec line with %f replaced by the file.
cat >"$scratch/line 4.fieldset.json" <<'RACK'
{"format": "fieldset-rack", "version": 1, "application": "CANopen", "slotCount": 4, "nodeId": 5,
 "baudCode": 3, "slots": ["PX05", "SX101", "PX02", "None"]}
RACK
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$app_id.desktop")
[[ $exec_line == *" %f" ]] || fail "the desktop entry's Exec passes no file: $exec_line"
program=${exec_line%% *}
[ "$program" = fieldset ] || fail "the desktop entry runs $program"
opened=$scratch/opened.log
timeout 60 env QT_QPA_PLATFORM=offscreen "$build/fieldset" "$scratch/line 4.fieldset.json" 2>"$opened" &
window=$!
for _ in $(seq 600); do
  grep -q "rack opened from" "$opened" && break
  kill -0 "$window" 2>/dev/null || break
  sleep 0.1
done
kill "$window" 2>/dev/null || true
wait "$window" 2>/dev/null || true
grep -qF "fieldset: rack opened from $scratch/line 4.fieldset.json" "$opened" ||
  fail "fieldset FILE did not open the rack file: $(cat "$opened")"
echo "the desktop entry opens a rack file: $(grep 'rack opened' "$opened")"

# --- Bash completion: every command and option the programs name -----------------------
for program in "${programs[@]}"; do
  completion=$prefix/share/bash-completion/completions/$program
  [ -f "$completion" ] || fail "no bash completion installed for $program"
  bash -n "$completion" || fail "$completion is not valid bash"
  # Each option --help lists is completed (a new one is not forgotten).
  for option in $("$build/$program" --help 2>&1 | grep -Eo -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option\b" "$completion" || fail "the completion of $program lacks $option"
  done
done
for command in $("$build/fieldset-cli" --help 2>&1 | sed -n 's/^  fieldset-cli \([a-z]*\).*/\1/p' | sort -u); do
  grep -q "\b$command\b" "$prefix/share/bash-completion/completions/fieldset-cli" ||
    fail "the completion of fieldset-cli lacks the command $command"
done
if [ -f /usr/share/bash-completion/bash_completion ]; then
  # Completed as bash completes them: the words typed, the reply offered.
  complete_words() {
    bash -c 'source /usr/share/bash-completion/bash_completion
      source "$1/share/bash-completion/completions/$2"; shift 2
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      "$(complete -p "${COMP_WORDS[0]}" | sed "s/.*-F \([^ ]*\) .*/\1/")"
      printf "%s\n" "${COMPREPLY[@]}"' _ "$prefix" "$@"
  }
  while IFS='|' read -r program words expected; do
    read -ra typed <<<"$words"
    [ "${words: -1}" = " " ] && typed+=("")
    got=$(complete_words "$program" "$program" "${typed[@]}" | sort | tr '\n' ' ')
    [ "$got" = "$expected " ] || fail "completing \"$program $words\" offered \"$got\", not \"$expected \""
  done <<'CASES'
fieldset-cli|wr|write
fieldset-cli|write --eds-|--eds-format
fieldset-cli|write rack.json --eds-format |controller strict
fieldset-cli|report --format |csv html pdf
fieldset-cli|history --|--help --json --node
fieldset|--a|--app
fieldset|--app |canopen devicenet
trellis-sim|--editor-end |close next wrap
trellis-sim|--sl|--slots --slow-after
CASES
  # Each option a command's own help lists is offered after that command.
  for command in $("$build/fieldset-cli" --help 2>&1 | sed -n 's/^  fieldset-cli \([a-z]*\).*/\1/p' | sort -u); do
    [ "$command" = help ] && continue
    offered=$(complete_words fieldset-cli fieldset-cli "$command" --)
    for option in $("$build/fieldset-cli" help "$command" 2>&1 | grep -Eo -- '--[a-z][a-z-]*' | sort -u); do
      grep -qx -- "$option" <<<"$offered" || fail "the completion of fieldset-cli $command lacks $option"
    done
  done
fi

# --- Manual pages: every one renders, without a single warning -------------------------
for program in "${programs[@]}"; do
  page=$(ls "$prefix/share/man/man1/$program.1"* 2>/dev/null | head -n 1)
  [ -n "$page" ] || fail "no manual page $program(1) installed"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$scratch/page.txt") || fail "man $page failed"
  [ -z "$warnings" ] || fail "$page renders with warnings:"$'\n'"$warnings"
  grep -Fq "$version" "$scratch/page.txt" || fail "$page does not name version $version"
done

# --- The Debian package -------------------------------------------------------------------
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  fail "cpack -G DEB failed"
}
debs=("$scratch"/deb/fieldset_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single fieldset_*.deb"
deb=${debs[0]}
echo "$(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "the package depends on no shared libraries"

# lintian: not one error or warning (the overrides it honours name their reasons).
if command -v lintian >/dev/null; then
  lintian --info --display-level ">=warning" "$deb" >"$scratch/lintian.log" 2>&1 || true
  if grep -E '^(E|W): ' "$scratch/lintian.log"; then
    fail "lintian finds errors or warnings in $(basename "$deb")"
  fi
  echo "lintian: no error or warning"
else
  fail "lintian is not installed (scripts/setup installs it)"
fi

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for program in "${programs[@]}"; do
  [ -x "$root/usr/bin/$program" ] || fail "the package has no usr/bin/$program"
done

for file in usr/share/doc/fieldset/copyright usr/share/doc/fieldset/changelog.gz \
  "${programs[@]/#/usr/share/bash-completion/completions/}" usr/share/mime/packages/$app_id.xml; do
  [ -f "$root/$file" ] || fail "the package has no $file"
done
for program in "${programs[@]}"; do
  ! readelf -S "$root/usr/bin/$program" | grep -q '\.comment' || fail "usr/bin/$program keeps a .comment section"
  readelf -d "$root/usr/bin/$program" | grep -q 'BIND_NOW\|FLAGS.*NOW' || fail "usr/bin/$program is not bound at start"
  readelf -l "$root/usr/bin/$program" | grep -q GNU_RELRO || fail "usr/bin/$program has no read-only relocations"
done

# The unpacked programs find their libraries as installed on the system, not
# through the build tree, and each names itself and the release. The windows
# answer --version before any window opens, so no display is needed.
for program in fieldset-cli trellis-sim fieldset; do
  expected="$program $version"
  [ "$program" = fieldset ] && expected="Fieldset $version"
  # Standard output only: Qt may add notes about the session on standard error.
  # No display and no platform chosen: a terminal over ssh, a script.
  output=$(env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --version 2>"$scratch/stderr") ||
    fail "the packaged $program --version failed: $output$(cat "$scratch/stderr")"
  [ "$output" = "$expected" ] || fail "the packaged $program --version printed \"$output\", not \"$expected\""
  echo "packaged $program --version: $output"
  output=$(env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --help 2>&1) ||
    fail "the packaged $program --help failed: $output"
  grep -q -- "--version" <<<"$output" || fail "the packaged $program --help printed no options: $output"
done
