#!/usr/bin/env bash
# Installs this build into a temporary prefix and checks the tree.
set -euo pipefail
build=${1:?usage: install.sh BUILD-DIRECTORY}
tree=$(mktemp -d /tmp/zembrin-install-XXXXXX)
trap 'rm -rf "$tree"' EXIT
cmake --install "$build" --prefix "$tree/usr" >/dev/null
"$(dirname "$0")/check-tree.sh" "$tree"
