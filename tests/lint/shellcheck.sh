#!/usr/bin/env bash
# Every shell script of the project passes shellcheck, with the settings of
# .shellcheckrc at the top. Exits 77 (skipped) where shellcheck is missing.
#   bash tests/lint/shellcheck.sh [SOURCE_DIR]
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
command -v shellcheck >/dev/null \
  || { echo "SKIP: shellcheck is not installed (scripts/setup.sh)"; exit 77; }
cd "$root"
scripts=()
while IFS= read -r -d '' script; do
  scripts+=("$script")
done < <(find scripts tests examples bench -type f -name '*.sh' -print0 | sort -z)
scripts+=(.ci/run)
shellcheck "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts, no findings"
