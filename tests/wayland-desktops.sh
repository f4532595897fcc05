#!/usr/bin/env bash
# Runs the Wayland end-to-end tests under weston, KWin and mutter, each nested in
# a private Xvfb with its own Xwayland: the real zembrin and the stand-in phone,
# keys typed on the compositor's seat. KWin and mutter come with about 430 MB of
# dependencies, so the CI machine does not install them and their tests skip
# there; this script installs them (as root, or through sudo) and runs all three.
# Extra arguments go to ctest (e.g. --output-on-failure, -V).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
ZEMBRIN_PACKAGES+=(kwin-wayland mutter)
ensure_packages
cmake --preset test >/dev/null
cmake --build --preset test -- -j"$(nproc)" wayland_tests zembrin zembrin-phone
# A skipped test fails here: each compositor is meant to run.
out=$(ctest --preset test -R '^wayland' "$@" 2>&1) || { echo "$out"; exit 1; }
echo "$out"
if grep -q 'Skipped' <<<"$out"; then
  echo "A compositor did not start (its test was skipped): run again with -V to see why." >&2
  exit 1
fi
