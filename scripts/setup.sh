#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing,
# then configures and builds into build/ (or $VESK_BUILD_DIR): everything, or only
# the targets VESK_TARGETS names (separated by spaces).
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
# Debian's); without it the filled style draws the outline icons. A build of
# named targets (tests) goes without them.
# Each shipped font: its place under bin/assets/fonts, its npm package, and what
# the program does without it. The tests fail while any is missing.
shipped_fonts=(
    "Vazirmatn-Regular.ttf|vazirmatn|the Persian text is drawn in the system fonts"
    "mochiy-pop-one-latin-400-normal.woff|@fontsource/mochiy-pop-one|the logo is drawn in the system font"
    "icons/material-icons-outlined.woff|material-icons|the outline icons are drawn in the filled style"
)
fonts_dir="$build_dir/bin/assets/fonts"
icons_dir="$fonts_dir/icons"
npm_dir="$build_dir/npm"
missing_font() {
    local entry
    for entry in "${shipped_fonts[@]}"; do
        [ -f "$fonts_dir/${entry%%|*}" ] || return 0
    done
    return 1
}
targets=()
[ -n "${VESK_TARGETS:-}" ] && read -r -a targets <<<"$VESK_TARGETS"
if [ ${#targets[@]} -eq 0 ] && missing_font; then
    mkdir -p "$npm_dir" "$fonts_dir" "$icons_dir"
    cp "$root/tools/fonts/package.json" "$npm_dir/package.json"
    if ! npm install --prefix "$npm_dir" --no-audit --no-fund --no-package-lock --loglevel=error; then
        echo "npm install of the fonts failed (tools/fonts/package.json)." >&2
    fi
    vaz="$npm_dir/node_modules/vazirmatn"
    mochiy="$npm_dir/node_modules/@fontsource/mochiy-pop-one"
    icons="$npm_dir/node_modules/material-icons"
    # Whatever arrived is copied; what did not is named below.
    copy_font() { [ -f "$1" ] && cp "$1" "$2" || true; }
    for ttf in "$vaz"/fonts/ttf/Vazirmatn-*.ttf; do copy_font "$ttf" "$fonts_dir/"; done
    copy_font "$vaz/OFL.txt" "$fonts_dir/Vazirmatn-OFL.txt"
    copy_font "$mochiy/files/mochiy-pop-one-latin-400-normal.woff" "$fonts_dir/"
    copy_font "$mochiy/LICENSE" "$fonts_dir/MochiyPopOne-OFL.txt"
    copy_font "$icons/iconfont/material-icons-outlined.woff" "$icons_dir/"
    copy_font "$icons/LICENSE" "$icons_dir/MaterialIcons-Apache-2.0.txt"
    for entry in "${shipped_fonts[@]}"; do
        IFS='|' read -r file package without <<<"$entry"
        if [ ! -f "$fonts_dir/$file" ]; then
            echo "The set-up could not fetch the font $file (npm package $package) into $fonts_dir:" \
                "$without, and the tests fail until it is there. Run the set-up again with the network." >&2
        fi
    done
fi
# VESK_JOBS caps the parallel compile jobs (several builds sharing one machine).
target_args=()
[ ${#targets[@]} -gt 0 ] && target_args=(--target "${targets[@]}")
cmake --build "$build_dir" --parallel "${VESK_JOBS:-$(nproc)}" "${target_args[@]}"
