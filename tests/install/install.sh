#!/usr/bin/env bash
# Installs the built game into a temporary DESTDIR under /usr, as a package would: exactly the
# expected files, a valid desktop entry, a manual page that renders without a warning, and an
# installed game that plays its sample model and quits with q.
# Usage: install.sh BUILD_DIR ARTIFACTS_DIR (on a display: tests start their own Xvfb)
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr > /dev/null
source "$here/installed.sh"
expect_files "$root"
expect_valid_entry_and_page "$root"

# The installed game on its installed sample.
source "$here/../e2e/lib.sh" "$root/usr/games/morvel" "$root/usr/share/games/morvel" "$2"
trap 'cleanup; rm -rf "$root"' EXIT
start_game "$root/usr/share/games/morvel/figure.obj"
shot_when installed_game shows_model
quit_game
echo "installed and played"
