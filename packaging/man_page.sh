#!/usr/bin/env bash
# Writes the man page of a program from its own --help (help2man) and gzips it (PAGE.gz).
# The help is shown as written; for zel every command's `zel COMMAND --help` becomes a subsection
# of COMMANDS, so commands added later appear without an edit here.
# Usage: man_page.sh HELP2MAN PROGRAM NAME VERSION SUMMARY PAGE
set -euo pipefail
help2man=$1 program=$2 name=$3 version=$4 summary=$5 page=$6

# Text as roff that shows it as it is: backslashes escaped, no line taken for a request.
roff_text() { sed -e 's/\\/\\e/g' -e 's/^\([.'"'"']\)/\\\&\1/'; }

include=$(mktemp)
trap 'rm -f "$include" "$page.tmp"' EXIT
{
  # The help as it is written: its own layout, not reflowed into paragraphs.
  echo "[=DESCRIPTION]"
  echo ".nf"
  "$program" --help | roff_text
  echo ".fi"
  if [ "$name" = zel ]; then
    commands=$("$program" --help | awk '/^commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } on && /^$/ { on = 0 }')
    [ -n "$commands" ] || { echo "man_page.sh: no commands in '$program --help'" >&2; exit 1; }
    echo "[COMMANDS]"
    for c in $commands; do
      echo ".SS $c"
      echo ".nf"
      "$program" "$c" --help | roff_text
      echo ".fi"
    done
  fi
} >"$include"
"$help2man" --no-info --no-discard-stderr --version-string="$version" --name="$summary" \
  --include="$include" --output="$page.tmp" "$program"
grep -q '^\.TH' "$page.tmp" || { echo "man_page.sh: help2man wrote no page for $program" >&2; exit 1; }
mv "$page.tmp" "$page"
gzip -9 -n -f "$page"
