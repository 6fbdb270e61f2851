# Checks of an installed tree, shared by the install and package tests.

# expect_files ROOT: ROOT holds exactly the expected files.
expect_files() {
  local found
  found=$(cd "$1" && find . -type f | sed 's|^\./||' | sort)
  if [ "$found" != "$(sort "$(dirname "${BASH_SOURCE[0]}")/expected_files.txt")" ]; then
    echo "FAIL: the installed files differ from the expected ones:" >&2
    diff <(echo "$found") <(sort "$(dirname "${BASH_SOURCE[0]}")/expected_files.txt") >&2 || true
    exit 1
  fi
}

# expect_valid_entry_and_page ROOT: the desktop entry validates, names the installed sample, and
# the manual page renders without a warning.
expect_valid_entry_and_page() {
  desktop-file-validate "$1/usr/share/applications/morvel.desktop"
  grep -F '${1:-/usr/share/games/morvel/figure.obj}' "$1/usr/share/applications/morvel.desktop" > /dev/null ||
    { echo "FAIL: the desktop entry does not name the installed sample" >&2; exit 1; }
  local warnings
  warnings=$(zcat "$1/usr/share/man/man6/morvel.6.gz" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || { echo "FAIL: the manual page: $warnings" >&2; exit 1; }
  man -l "$1/usr/share/man/man6/morvel.6.gz" 2>/dev/null | grep "EXIT STATUS" > /dev/null ||
    { echo "FAIL: man cannot read the page" >&2; exit 1; }
}
