#!/usr/bin/env bash
# Checks an installed tree (ROOT/usr/...): exactly the files a desktop program
# installs, a valid desktop entry, the icons at their sizes, a man page that
# renders cleanly and names every option --help names, and a binary that runs.
set -uo pipefail
root=${1:?usage: check-tree.sh ROOT}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

sizes=(16 22 24 32 48 64 128 256 512)
expected=(usr/bin/zembrin usr/share/applications/zembrin.desktop usr/share/man/man1/zembrin.1.gz
  usr/share/doc/zembrin/README.md usr/share/icons/hicolor/scalable/apps/zembrin.svg)
for n in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${n}x${n}/apps/zembrin.png"); done

echo "Files under $root:"
actual=$(cd "$root" && find . -type f -printf '%P\n' | LC_ALL=C sort)
(cd "$root" && find . -type f -printf '  %P (%s bytes)\n' | LC_ALL=C sort)
want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [ "$actual" != "$want" ]; then
  fail "the files differ from what a desktop program installs:"
  diff <(echo "$want") <(echo "$actual") | sed 's/^/  /'
fi

# The binary runs and says what it is.
binary="$root/usr/bin/zembrin"
[ -x "$binary" ] || fail "usr/bin/zembrin is not executable"
version=$("$binary" --version 2>&1) || fail "zembrin --version failed: $version"
[[ $version == "zembrin "* ]] || fail "zembrin --version said: $version"
help=$("$binary" --help 2>&1) || fail "zembrin --help failed"

# The desktop entry.
entry="$root/usr/share/applications/zembrin.desktop"
said=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $said"
[ -z "$said" ] || fail "desktop-file-validate warns: $said"
for line in 'Exec=zembrin' 'Icon=zembrin' 'Type=Application' 'Categories=Utility;'; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
done
grep -q '^Name\[zh_CN\]=..' "$entry" || fail "the desktop entry has no Chinese name"

# The icons: PNGs of the stated size (width and height from the IHDR chunk), an SVG.
for n in "${sizes[@]}"; do
  png="$root/usr/share/icons/hicolor/${n}x${n}/apps/zembrin.png"
  [ -f "$png" ] || continue
  magic=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$magic" = 89504e470d0a1a0a ] || fail "${n}x${n}: not a PNG"
  [ "$dims" = "${n}x${n}" ] || fail "${n}x${n}/apps/zembrin.png is $dims"
done
svg="$root/usr/share/icons/hicolor/scalable/apps/zembrin.svg"
grep -q '<svg' "$svg" 2>/dev/null || fail "the scalable icon is no SVG"

# The man page renders without a warning and names every option of --help.
page="$root/usr/share/man/man1/zembrin.1.gz"
if [ -f "$page" ]; then
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$root/.man-warnings")
  [ -s "$root/.man-warnings" ] && fail "man warns: $(cat "$root/.man-warnings")"
  rm -f "$root/.man-warnings"
  for option in $(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u); do
    grep -qF -- "$option" <<<"$rendered" || fail "the man page does not mention $option"
  done
  grep -qF "$(cut -d' ' -f2 <<<"$version")" <<<"$rendered" || fail "the man page does not carry the version"
fi

if [ "$failures" -gt 0 ]; then
  echo "check-tree: $failures failure(s)"
  exit 1
fi
echo "check-tree: the installed tree is complete"
