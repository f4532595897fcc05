#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted as .clang-format says (run clang-format -i on it).
set -u
cd "${1:-.}" || exit 1
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null)
[ -n "$files" ] || { echo "format: not a git checkout, nothing checked"; exit 0; }
out=$(echo "$files" | xargs clang-format --dry-run -Werror 2>&1)
if [ -n "$out" ]; then
  echo "$out" | grep -E 'error:' | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  exit 1
fi
echo "format: every C++ file is formatted"
