#!/usr/bin/env bash
# The manual pages: man reads them without a warning, lexgrog finds their
# NAME lines, and every program and page of the package is described.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
{ command -v man >/dev/null && command -v lexgrog >/dev/null; } \
  || skip "man or lexgrog is missing (Debian package man-db)"
pages="$SOURCE_DIR/man"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

# page: the names its NAME line must give
declare -A names=(
  [korvex.1]="korvex krvxp krvxw"
  [sorbel.1]="sorbel sorbel386"
  [krvx.ctl.5]="krvx.ctl"
  [korvex-templates.5]="korvex-templates"
)
for page in "${!names[@]}"; do
  file="$pages/$page"
  [ -f "$file" ] || fail "man/$page missing"
  MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$file" > "$work/out" 2> "$work/err" \
    || { cat "$work/err"; fail "man cannot format $page"; }
  [ ! -s "$work/err" ] || { cat "$work/err"; fail "man warns about $page"; }
  lexgrog "$file" > "$work/whatis" || fail "lexgrog finds no NAME section in $page"
  for name in ${names[$page]}; do
    grep -qF "\"$name - " "$work/whatis" || fail "$page: no whatis entry for $name: $(cat "$work/whatis")"
  done
done

# Every token of the template language is described.
while read -r token; do
  [ "$token" = none ] && continue
  grep -q "@$token\\b" "$pages/korvex-templates.5" || fail "korvex-templates(5) lacks @$token"
done < <(sed -n 's/^ *{"\([a-z]*\)", k[A-Za-z]*},$/\1/p' "$SOURCE_DIR/templates/template.cpp")

# Every keyword the example board uses is described.
while read -r keyword; do
  grep -qF "$keyword" "$pages/krvx.ctl.5" || fail "krvx.ctl(5) lacks $keyword"
done < <(sed -n 's/^[[:space:]]*\([A-Z][A-Z0-9_.]*\).*/\1/p' "$SOURCE_DIR/examples/board/krvx.ctl" | sort -u)
echo "manpages: ok"
