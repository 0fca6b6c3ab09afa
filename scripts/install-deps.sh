#!/usr/bin/env bash
# Installs the Debian packages that building and testing VORN need, and only those missing.
# Safe to run again and again: with everything present it does nothing.
# With --fuzz it also installs clang and its libFuzzer and sanitizer runtimes (make fuzz); the
# normal build and tests need neither.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev           # the presenter's widgets
  libgl-dev              # Qt's CMake files look for OpenGL headers
  libxcb1-dev            # the display check asks the X server before Qt does
  xvfb                   # the display check's tests ask real X servers of their own
  libgtest-dev libgmock-dev
  libbenchmark-dev
  dpkg-dev               # dpkg-shlibdeps: the package's library dependencies, with versions
  clang-format           # make format, and the style check of .ci/run
  libsqlite3-dev         # state files
  libcli11-dev           # the command line
  libpng-dev libgif-dev  # pictures and movies of the windows
  python3 imagemagick    # tests read what VORN writes with readers of their own
  pybind11-dev python3-dev python3-numpy  # the Python module vorn
  python3-pytest python3-pandas           # its tests; read_state and read_recording give DataFrames
  xdotool                # the Python workbench's test clicks as a user on an Xvfb of its own
  parallel               # the sweep test on GNU parallel
  slurm-wlm munge        # the sweep test on a one-node Slurm cluster (make test-cluster)
)
for arg in "$@"; do
  case "$arg" in
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;  # libFuzzer, ASan and UBSan for clang 14
    *) echo "install-deps: unknown option $arg (known: --fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo=(sudo)
else
  echo "install-deps: cannot install as $(id -un). Please run:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y -q "${missing[@]}"; then
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q "${missing[@]}" || {
    echo "install-deps: apt-get failed; install these by hand: ${missing[*]}" >&2
    exit 1
  }
fi
