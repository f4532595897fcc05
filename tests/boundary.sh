#!/usr/bin/env bash
# Fails when the portable core (core/, platform/*.h|cpp, platform/sim/) includes a toolkit or OS header,
# or when the stand-in phone (phone/) reaches into Zembrin or its rules into Qt.
set -u
root=${1:-.}
hits=$(grep -nE '^\s*#\s*include\s*[<"](Q[A-Za-z]*|X11/|xcb|Carbon|Cocoa|ApplicationServices|CoreGraphics|unistd\.h|sys/|windows\.h)' \
  "$root"/core/*.h "$root"/core/*.cpp "$root"/platform/*.h "$root"/platform/*.cpp "$root"/platform/sim/* 2>/dev/null)
if [ -n "$hits" ]; then
  echo "toolkit or OS headers in the portable core:"; echo "$hits"; exit 1
fi
echo "boundary: the portable core includes no toolkit or OS header"

# The stand-in is the other side of the glass: it shares no code with Zembrin.
hits=$(grep -nE '^\s*#\s*include\s*"([a-z]+/|(Actions|App|Console|Context|KeyTap|Mirror|Observable|Onboarding|Settings|Platform)\.h)' \
  "$root"/phone/*.h "$root"/phone/*.cpp 2>/dev/null)
if [ -n "$hits" ]; then
  echo "the stand-in phone includes Zembrin's code:"; echo "$hits"; exit 1
fi
hits=$(grep -nE '^\s*#\s*include\s*[<"](Q[A-Za-z]*|X11/|xcb)' \
  "$root"/phone/Screen.h "$root"/phone/Touch.* "$root"/phone/Feed.* "$root"/phone/Phone.* "$root"/phone/Link.* 2>/dev/null)
if [ -n "$hits" ]; then
  echo "toolkit headers in the stand-in phone's rules:"; echo "$hits"; exit 1
fi
echo "boundary: the stand-in phone shares no code with Zembrin and its rules need no toolkit"
