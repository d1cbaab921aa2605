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
# Precompiled headers are cached too, so a second checkout builds from the cache.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
if [ ! -f "$build_dir/build.ninja" ] || [ ${#extra[@]} -gt 0 ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${extra[@]}"
fi
# Fonts come from npm into the build, once; the program loads them from
# bin/assets/fonts and never downloads anything itself.
# The icon fonts' outlined style goes into fonts/icons (the filled style is
# Debian's); without it the filled style draws the outline icons.
fonts_dir="$build_dir/bin/assets/fonts"
icons_dir="$fonts_dir/icons"
npm_dir="$build_dir/npm"
if [ ! -f "$fonts_dir/Vazirmatn-Regular.ttf" ] || [ ! -f "$fonts_dir/mochiy-pop-one-latin-400-normal.woff" ] \
    || [ ! -f "$icons_dir/material-icons-outlined.woff" ]; then
    mkdir -p "$npm_dir" "$fonts_dir" "$icons_dir"
    cp "$root/tools/fonts/package.json" "$npm_dir/package.json"
    if npm install --prefix "$npm_dir" --no-audit --no-fund --no-package-lock --loglevel=error; then
        vaz="$npm_dir/node_modules/vazirmatn"
        mochiy="$npm_dir/node_modules/@fontsource/mochiy-pop-one"
        icons="$npm_dir/node_modules/material-icons"
        cp "$vaz"/fonts/ttf/Vazirmatn-*.ttf "$fonts_dir/"
        cp "$vaz/OFL.txt" "$fonts_dir/Vazirmatn-OFL.txt"
        cp "$mochiy/files/mochiy-pop-one-latin-400-normal.woff" "$fonts_dir/"
        cp "$mochiy/LICENSE" "$fonts_dir/MochiyPopOne-OFL.txt"
        cp "$icons/iconfont/material-icons-outlined.woff" "$icons_dir/"
        cp "$icons/LICENSE" "$icons_dir/MaterialIcons-Apache-2.0.txt"
    else
        echo "npm could not fetch the fonts; the application falls back to the system fonts" \
            "(the outline icons are drawn in the filled style)." >&2
    fi
fi
# VESK_JOBS caps the parallel compile jobs (several builds sharing one machine).
cmake --build "$build_dir" --parallel "${VESK_JOBS:-$(nproc)}"
