#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing,
# then configures and builds into build/ (or $VESK_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

missing=()
while read -r pkg; do
    [ -z "$pkg" ] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < "$root/scripts/packages.txt"
if ! command -v npm >/dev/null 2>&1; then
    missing+=(npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${VESK_BUILD_DIR:-$root/build}
build_type=${VESK_BUILD_TYPE:-RelWithDebInfo}
extra=()
[ "${VESK_SANITIZE:-0}" = 1 ] && extra+=(-DVESK_SANITIZE=ON)
[ "${VESK_FUZZ:-0}" = 1 ] && extra+=(-DVESK_FUZZ=ON)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/vesk-ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
if [ ! -f "$build_dir/build.ninja" ] || [ ${#extra[@]} -gt 0 ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${extra[@]}"
fi
cmake --build "$build_dir" --parallel "$(nproc)"
