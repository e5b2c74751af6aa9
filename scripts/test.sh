#!/usr/bin/env bash
# Sets up what is missing, builds and runs every test; says how long the build and the tests took.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
# The application and what the tests run; the benchmarks are built by scripts/setup.sh alone.
# The tests alone need an X server of their own (Xvfb) and xdotool, to close the window from outside.
DRAVIK_TEST_PACKAGES="xvfb xdotool" DRAVIK_TARGETS="dravik core_tests ui_tests backup_crash_child silent_catch_check" bash scripts/setup.sh
built=$(date +%s)
cd "${BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
status=0
ctest --output-on-failure --timeout 300 -j "$(nproc 2>/dev/null || echo 2)" || status=$?
finished=$(date +%s)
echo "Set-up and build: $((built - started)) s; tests: $((finished - built)) s."
exit $status
