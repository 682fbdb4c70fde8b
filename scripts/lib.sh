# Shared by scripts/run and scripts/test: package installation and the virtual display.

brindle_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

# Installs the Debian packages that are missing, with sudo when not root.
brindle_install_packages() {
  local wanted=("$@") missing=() p
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

BRINDLE_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev libsdl2-dev libpng-dev)
BRINDLE_TEST_PACKAGES=(g++-mingw-w64-x86-64-posix wine64 g++-aarch64-linux-gnu qemu-user xvfb xauth xdotool imagemagick x11-utils python3)

# Starts Xvfb on a free display when none is set; exports DISPLAY.
brindle_start_xvfb() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n
  for n in $(seq 91 120); do
    [ -e "/tmp/.X${n}-lock" ] && continue
    Xvfb ":${n}" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    BRINDLE_XVFB_PID=$!
    export DISPLAY=":${n}"
    for _ in $(seq 50); do
      xdpyinfo >/dev/null 2>&1 && { trap 'kill $BRINDLE_XVFB_PID 2>/dev/null' EXIT; return 0; }
      sleep 0.1
    done
    kill "$BRINDLE_XVFB_PID" 2>/dev/null
  done
  echo "could not start Xvfb" >&2
  return 1
}
