# shellcheck shell=bash
# Sourced by the scripts in tools/: what each of them needs before it does its own work.
# A minimal Debian has no git, no `file`, no compiler and often no sudo, so every script names
# every program it runs and gets what is missing here.

# rp_install PACKAGE... installs the Debian packages that are not installed yet.
rp_install() {
  local missing=() p
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "$(basename "$0"): install as root first: apt-get install ${missing[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "$(basename "$0"): installing ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq
  # Through env, because sudo drops the caller's environment.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# What configuring and building the tree needs; the tests also need these.
RP_BUILD_PACKAGES=(cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-charts-dev libqt6sql6-sqlite
                   libgtest-dev libgmock-dev)

# The compiler cache lives outside the clone, so a fresh clone still reuses earlier builds; paths
# are taken relative to the clone, so a clone in another folder hits it too.
rp_compiler_cache() {
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/rotaplanner-ccache}"
  export CCACHE_BASEDIR="$PWD"
  export CCACHE_NOHASHDIR=1
  mkdir -p "$CCACHE_DIR"
}
