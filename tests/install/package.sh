#!/usr/bin/env bash
# Builds the Debian package from the build directory: it holds exactly the expected files, every
# library its binary links is provided by a package it depends on, and lintian finds no error.
# Usage: package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for tool in cpack dpkg-deb objdump lintian desktop-file-validate groff man; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" > cpack.log) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/morvel_*_*.deb)
dpkg-deb -x "$deb" "$work/root"
source "$here/installed.sh"
expect_files "$work/root"
expect_valid_entry_and_page "$work/root"

depends=$(dpkg-deb -f "$deb" Depends)
# The packages depended on, alternatives included, without their versions.
depended=$(tr ',|' '\n\n' <<< "$depends" | awk '{ print $1 }')
libraries=$(objdump -p "$work/root/usr/games/morvel" | awk '/NEEDED/ { print $2 }')
[ -n "$libraries" ] || { echo "FAIL: the packed binary links no library" >&2; exit 1; }
for library in $libraries; do
  # Every line is read: a reader that stopped early would break the pipe.
  path=$(ldconfig -p | awk -v l="$library" '$1 == l && !found { print $NF; found = 1 }')
  provider=$( (dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path") | awk -F: 'NR == 1 { print $1 }')
  grep -qxF "$provider" <<< "$depended" ||
    { echo "FAIL: $library comes from $provider, which the package does not depend on: $depends" >&2; exit 1; }
done

# lintian ends with 1 when it finds an error, and with more when it cannot look at all.
status=0
report=$(lintian --no-tag-display-limit "$deb" 2>/dev/null) || status=$?
[ "$status" -le 1 ] || { echo "FAIL: lintian could not check the package (status $status)" >&2; exit 1; }
errors=$(grep '^E:' <<< "$report" || true)
[ -z "$errors" ] && [ "$status" -eq 0 ] || { echo "FAIL: lintian: $errors" >&2; exit 1; }
echo "$(basename "$deb"): $depends"
