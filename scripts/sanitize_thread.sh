#!/usr/bin/env bash
# The threads of the program under ThreadSanitizer: the status screen with
# its clock thread (the unit tests of the screen, its renderer, the console
# and the terminal, then krvxp on a real terminal,
# tests/e2e/status_screen_test.sh) and the directories listed ahead (their
# unit tests, then krvxw's FILELIST runs of tests/e2e/database_hits_test.sh).
# Builds only what these need, into build-tsan/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
build="$root/build-tsan"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_TSAN=ON \
  -DKORVEX_BENCH=OFF >/dev/null

# TSan expects its own memory layout; on kernels with more address space
# randomisation than it knows it stops at start ("unexpected memory
# mapping"). Without randomisation it runs.
norandom=()
probe="$build/tsan_probe"
echo 'int main() { return 0; }' | "${CXX:-c++}" -x c++ -fsanitize=thread -o "$probe" -
if ! "$probe" 2>/dev/null; then
  norandom=(setarch "$(uname -m)" -R)
  "${norandom[@]}" "$probe" || { echo "ThreadSanitizer cannot run here" >&2; exit 1; }
  echo "ThreadSanitizer runs without address space randomisation"
fi

# Building runs the test program too (to list its tests).
"${norandom[@]}" cmake --build "$build" -j "$jobs" --target korvex_tests krvxp krvxw >/dev/null
reports="$build/reports"
rm -rf "$reports"; mkdir -p "$reports"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 log_path=$reports/tsan"
show_reports() { cat "$reports"/tsan.* 2>/dev/null || true; }

"${norandom[@]}" "$build/tests/korvex_tests" \
  --gtest_filter='StatusScreen*:ScreenRenderer*:ScreenBuffer*:Console*:PlatformTerminal*:*Clock*:ListingsAhead*' \
  > "$build/unit_tests.log" 2>&1 \
  || { cat "$build/unit_tests.log"; show_reports; echo "FAIL: the thread tests under ThreadSanitizer" >&2; exit 1; }
# A filter that matches nothing would pass as well.
grep -E '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$build/unit_tests.log" \
  || { cat "$build/unit_tests.log"; echo "FAIL: no thread tests ran" >&2; exit 1; }

# tmux starts krvxp in its own environment: the wrappers bring the options.
for program in krvxp krvxw; do
  {
    echo '#!/usr/bin/env bash'
    printf 'export TSAN_OPTIONS=%q\n' "$TSAN_OPTIONS"
    printf 'exec %s %q "$@"\n' "${norandom[*]}" "$build/$program"
  } > "$build/$program-tsan"
  chmod +x "$build/$program-tsan"
done
KRVXP="$build/krvxp-tsan" bash "$root/tests/e2e/status_screen_test.sh" \
  || { show_reports; exit 1; }
# 77: a tool the example board needs is missing, as in the test suite.
status=0
KRVXW="$build/krvxw-tsan" SOURCE_DIR="$root" bash "$root/tests/e2e/database_hits_test.sh" \
  || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || { show_reports; exit 1; }
if compgen -G "$reports/tsan.*" >/dev/null; then
  show_reports; echo "FAIL: ThreadSanitizer reports" >&2; exit 1
fi
echo "thread sanitizer: ok"
