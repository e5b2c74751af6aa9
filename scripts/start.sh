#!/usr/bin/env bash
# Sets up what is missing, builds the application alone (not the tests or benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
DRAVIK_TARGETS="dravik" bash scripts/setup.sh
exec ./build/dravik "$@"
