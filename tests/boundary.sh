#!/usr/bin/env bash
# Fails when the portable core (sources/, platform/*.h|cpp, platform/sim/) includes a toolkit or OS header.
set -u
root=${1:-.}
hits=$(grep -nE '^\s*#\s*include\s*[<"](Q[A-Za-z]*|X11/|xcb|Carbon|Cocoa|ApplicationServices|CoreGraphics|unistd\.h|sys/|windows\.h)' \
  "$root"/sources/*.h "$root"/sources/*.cpp "$root"/platform/*.h "$root"/platform/*.cpp "$root"/platform/sim/* 2>/dev/null)
if [ -n "$hits" ]; then
  echo "toolkit or OS headers in the portable core:"; echo "$hits"; exit 1
fi
echo "boundary: the portable core includes no toolkit or OS header"
