# Sourced by scripts/test and scripts/run: installs what the build needs from
# Debian's packages, once. Quick and quiet when everything is present.
ZEMBRIN_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libx11-dev libxtst-dev libxi-dev libxext-dev
  xvfb openbox x11-utils fonts-wqy-microhei fonts-noto-cjk libxrandr-dev
  qt6-svg-dev desktop-file-utils libglib2.0-bin man-db weston xwayland xbindkeys xdotool dbus-daemon
)

ensure_packages() {
  local missing=() pkg
  for pkg in "${ZEMBRIN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Paths relative to the checkout, so several checkouts share one compiler cache.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
