#!/usr/bin/env bash
# Checks what a person's system gets from a built tree: `cmake --install` into a
# scratch prefix, the desktop entry, the AppStream data and the manual pages
# through their validators, then the Debian package built by CPack, unpacked,
# with the --version of its three programs run from there.
#
#   tests/package/check_package.sh BUILD_DIR VERSION
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR VERSION" >&2; exit 2; }
build=$(cd "$1" && pwd)
version=$2
app_id=org.fieldset.fieldset
programs=(fieldset fieldset-cli trellis-sim)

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

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for program in "${programs[@]}"; do
  [ -x "$root/usr/bin/$program" ] || fail "the package has no usr/bin/$program"
done

# The unpacked programs find their libraries as installed on the system, not
# through the build tree, and each names itself and the release. The windows
# answer --version before any window opens, so no display is needed.
for program in fieldset-cli trellis-sim fieldset; do
  expected="$program $version"
  [ "$program" = fieldset ] && expected="Fieldset $version"
  # Standard output only: Qt may add notes about the session on standard error.
  output=$(env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen "$root/usr/bin/$program" --version 2>"$scratch/stderr") ||
    fail "the packaged $program --version failed: $output$(cat "$scratch/stderr")"
  [ "$output" = "$expected" ] || fail "the packaged $program --version printed \"$output\", not \"$expected\""
  echo "packaged $program --version: $output"
done
