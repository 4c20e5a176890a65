# shellcheck shell=bash
# Sourced by the end-to-end tests.

# grep -q stops reading at its first match: under pipefail the writer's
# SIGPIPE would fail the pipeline. This reads to the end.
matches() { grep "$@" > /dev/null; }
