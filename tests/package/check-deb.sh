#!/usr/bin/env bash
# Checks the Debian package: its fields, that it depends on the package of every
# library the binary links, its contents (check-tree.sh), and that apt could
# install it here. With --install it is installed for real, started under a
# private Xvfb, and purged again.
set -uo pipefail
deb=${1:?usage: check-deb.sh PACKAGE.deb [--install]}
install=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d /tmp/zembrin-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "== $deb"
dpkg-deb --field "$deb"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = zembrin ] || fail "Package is $(field Package)"
depends=$(field Depends)
[ -n "$depends" ] || fail "no Depends"

dpkg-deb -x "$deb" "$work/root" || fail "cannot extract"
"$here/check-tree.sh" "$work/root" || fail "the package's tree"

# Every library the binary links comes from a package it depends on.
binary="$work/root/usr/bin/zembrin"
readelf -d "$binary" | grep -q 'libasan' && fail "the packaged binary is a sanitizer build"
for lib in $(readelf -d "$binary" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
  # ldd names a library "lib => path", but the dynamic loader by its path alone.
  path=$(ldd "$binary" | awk -v l="$lib" '$1 == l {print $3} $1 ~ ("/" l "$") {print $1}' | head -1)
  owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -1 | cut -d: -f1)
  [ -n "$owner" ] || owner=$(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1)
  if [ -z "$owner" ]; then
    fail "$lib ($path) belongs to no package"
  elif ! sed 's/ *([^)]*)//g; s/ *| */\n/g; s/, */\n/g' <<<"$depends" | grep -qxF "$owner"; then
    fail "$lib comes from $owner, which Depends lacks"
  else
    echo "  $lib: $owner"
  fi
done

# apt finds every dependency in this system's Debian archive.
if ! said=$(apt-get install --simulate "$(readlink -f "$deb")" 2>&1); then
  fail "apt-get could not install it:"
  echo "$said" | tail -5
fi

if [ "$install" = --install ]; then
  if dpkg-query -W -f='${Status}' zembrin 2>/dev/null | grep -q 'install ok installed'; then
    echo "zembrin is installed on this machine already: not installing over it"
  elif [ "$(id -u)" -ne 0 ]; then
    echo "not root: the package is not installed for real"
  else
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$(readlink -f "$deb")" >"$work/apt.log" 2>&1 ||
      { fail "apt-get install failed"; tail -5 "$work/apt.log"; }
    [ "$(/usr/bin/zembrin --version 2>&1)" = "zembrin $(field Version)" ] || fail "the installed zembrin --version"
    # Started on a private X server, it keeps running until told to stop, then exits 0.
    Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    mkdir -p "$work/config"
    DISPLAY=:$(cat "$work/display") XDG_CONFIG_HOME="$work/config" /usr/bin/zembrin >"$work/run.log" 2>&1 &
    program=$!
    sleep 2
    if kill -0 "$program" 2>/dev/null; then
      kill -TERM "$program"
      wait "$program" || fail "the installed zembrin exited $? on SIGTERM: $(cat "$work/run.log")"
    else
      wait "$program"
      fail "the installed zembrin stopped by itself ($?): $(cat "$work/run.log")"
    fi
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq zembrin >/dev/null 2>&1 || fail "apt-get purge failed"
    [ ! -e /usr/bin/zembrin ] || fail "/usr/bin/zembrin is still there after the purge"
    echo "installed, started under Xvfb, stopped and purged"
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "check-deb: $failures failure(s)"
  exit 1
fi
echo "check-deb: the package is complete"
