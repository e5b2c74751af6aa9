#!/usr/bin/env bash
# Installs what is missing (Debian packages only) and builds Dravik into ./build.
# Used by scripts/start.sh and scripts/test.sh; a second run only rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build ccache lld pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev
  libsqlite3-dev zlib1g-dev libssl-dev
  libgtest-dev
  fonts-dejavu-core breeze-icon-theme cups-client xdg-utils desktop-file-utils
  unzip
  poppler-utils
)
# DRAVIK_TEST_PACKAGES: what only the tests need, on top (scripts/test.sh names them).
if [ -n "${DRAVIK_TEST_PACKAGES:-}" ]; then
  read -r -a test_packages <<< "$DRAVIK_TEST_PACKAGES"
  PACKAGES+=("${test_packages[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  # Through env, as sudo drops the caller's environment: apt never stops to ask.
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq </dev/null
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

BUILD_DIR=${BUILD_DIR:-build}
JOBS=$(nproc 2>/dev/null || echo 2)
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# DRAVIK_TARGETS: build only these (the test command leaves out the benchmarks).
if [ -n "${DRAVIK_TARGETS:-}" ]; then
  # shellcheck disable=SC2086
  cmake --build "$BUILD_DIR" --parallel "$JOBS" --target $DRAVIK_TARGETS
else
  cmake --build "$BUILD_DIR" --parallel "$JOBS"
fi
