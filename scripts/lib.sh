# Shared by scripts/run and scripts/test: package installation and the virtual display.

brindle_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

# Installs the Debian packages that are missing: as root directly, else
# through sudo. With neither, prints the one command to run as root and fails.
brindle_install_packages() {
  local wanted=("$@") missing=() p
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Missing packages. As root, run:" >&2
      echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
      return 1
    fi
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# What building the program and the exporter needs (help2man writes the
# exporter's manual page from its --help); the tests and the
# benchmarks need GoogleTest and Google Benchmark besides, and libpng, which
# decodes the exporter's files in its tests and is its benchmark's baseline.
BRINDLE_PROGRAM_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libdeflate-dev help2man)
BRINDLE_BUILD_PACKAGES=("${BRINDLE_PROGRAM_PACKAGES[@]}" libgtest-dev libbenchmark-dev libpng-dev)
BRINDLE_TEST_PACKAGES=(clang-format g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64
  g++-aarch64-linux-gnu qemu-user xvfb xauth xdotool imagemagick x11-utils python3 tmux
  man-db bash-completion parallel clang-14 libclang-rt-14-dev)
# The web build: emscripten (with Node and binaryen), and the browser its
# tests drive through Playwright.
BRINDLE_WEB_PACKAGES=(emscripten binaryen)
BRINDLE_WEB_TEST_PACKAGES=("${BRINDLE_WEB_PACKAGES[@]}" chromium)

# npm, for the web tests' Playwright: the one that comes with Node, else
# Debian's.
brindle_ensure_npm() {
  command -v npm >/dev/null 2>&1 || brindle_install_packages npm
}

# Installs the web tests' npm packages from their lock file into
# tests/web/node_modules; no browser is downloaded: they drive the chromium
# on PATH.
brindle_install_web_test_packages() {
  brindle_ensure_npm
  (cd "$1/tests/web" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
}

# Starts an Xvfb of the script's own on a free display and exports DISPLAY,
# whatever display the caller has: nothing of the build's is drawn on the
# caller's desktop. (The test suites start their own as well.)
brindle_start_xvfb() {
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
