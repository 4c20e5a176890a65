# shellcheck shell=bash
# Sourced by the end-to-end tests.

# grep -q stops reading at its first match: under pipefail the writer's
# SIGPIPE would fail the pipeline. This reads to the end.
matches() { grep "$@" > /dev/null; }

# Copies the example board into a fresh directory, $work (removed at exit),
# and enters it. Skips the test (77) when one of the tools named is missing:
# the board's set-up needs zip, python3 and iconv.
enter_example_board() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null \
      || { echo "SKIP: $tool is missing, the example board cannot be set up"; exit 77; }
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp -R "$SOURCE_DIR/examples/board/." "$work/"
  cd "$work" || exit 1
}
