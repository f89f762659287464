#!/usr/bin/env bash
# Builds the Debian package of the three programs (the windowed program, rotaplanner-cli and the
# database server) with the desktop entry, the icon and the documentation, and prints its path:
#   bash tools/package.sh
# Install it with: sudo apt install ./<printed path>
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# The same tools as the build; dpkg-shlibdeps finds the package's library dependencies.
packages=(cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-charts-dev libqt6sql6-sqlite libgtest-dev
          libgmock-dev dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/rotaplanner-ccache}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
mkdir -p "$CCACHE_DIR"
# The build type and flags of tools/setup.sh, so the compiler cache serves both; the package
# installs below /usr and its programs are stripped.
out=build-package
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRP_WARNINGS_FATAL=ON \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$out" -j "${RP_JOBS:-$(nproc)}" --target rotaplanner rotaplanner-cli RotaplannerDB
(cd "$out" && cpack -G DEB -B "$PWD/pkg" >/dev/null)
ls -t "$PWD/$out"/pkg/*.deb | head -n 1
