#!/usr/bin/env bash
# Makes the canned content of the "test" environment beside the program, from
# nothing but ffmpeg and openssl: the catalogue's posters, covers and people's
# pictures, two qualities of a short film, and the movie-source server's
# download links for that film, encrypted for a key pair of the "test"
# environment's own (the production key never enters the assets).
#   make_canned_content.sh <program-folder>
# writes <program-folder>/assets/canned/{posters,covers,people,films}/...,
# <program-folder>/assets/json/mock/makhzan/api_makhzan_getdownloadlinks.json
# and <program-folder>/makhzan_test_private_key.pem.
# The canned subtitle (assets/json/mock/cinema/api_cinema_subtitle_getdetails.json)
# is timed to the film: keep FILM_SECONDS at least as long as its last sentence.
set -euo pipefail
bin=$1
canned=$bin/assets/canned
makhzan=$bin/assets/json/mock/makhzan
key=$bin/makhzan_test_private_key.pem
FILM_SECONDS=60
mkdir -p "$canned/posters" "$canned/covers" "$canned/people" "$canned/films" "$makhzan"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

font=$(fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null || true)
# A picture of one colour with centred lines of text (no text without a font).
picture() { # out width height colour font-size text
    local filter="color=c=$4:s=$2x$3"
    if [ -n "$font" ] && [ -f "$font" ]; then
        printf '%b' "$6" >"$tmp/text"
        filter="$filter,drawtext=fontfile=$font:textfile=$tmp/text:fontcolor=white:fontsize=$5:line_spacing=12:x=(w-text_w)/2:y=(h-text_h)/2"
    fi
    ffmpeg -nostdin -v error -y -f lavfi -i "$filter" -frames:v 1 "$1"
}

# Posters and covers: the colours are the tests' way of telling them apart.
while read -r id colour cover title; do
    picture "$canned/posters/p$id.png" 420 620 "$colour" 44 "${title//_/ }"
    picture "$canned/covers/c$id.png" 1280 544 "$cover" 72 "${title//_/ }"
done <<'LIST'
1 0xC2410C 0x431407 The_Quiet\nHarbour
2 0x1D4ED8 0x172554 Paper\nLanterns
3 0x047857 0x022C22 Night_Shift\nDiaries
4 0xA21CAF 0x3B0764 Morning\nSong
5 0xB45309 0x451A03 The_Fox_and\nthe_Moon
6 0x475569 0x0F172A How_to_Use\nV_E_S_K
LIST
while read -r id colour initials; do
    picture "$canned/people/a$id.png" 200 200 "$colour" 72 "$initials"
done <<'LIST'
1 0x0E7490 MQ
2 0x9D174D LB
3 0x4D7C0F IH
4 0x6D28D9 SO
LIST

# The film: a field of one colour crossed by a box, with the quality and the
# running time written on it. A silent track, so the player has sound to play.
film() { # out width height label
    local side=$(($3 / 4))
    local graph="color=c=0x1E3A5F:s=$2x$3:r=25:d=$FILM_SECONDS[field];color=c=0xF8B400:s=${side}x${side}:r=25:d=$FILM_SECONDS[box]"
    graph="$graph;[field][box]overlay=x='mod(t*120\\,W-w)':y=$(($3 * 5 / 12)):shortest=1"
    if [ -n "$font" ] && [ -f "$font" ]; then
        graph="$graph,drawtext=fontfile=$font:text='Canned film  $4   %{pts\\:hms}':x=24:y=24:fontsize=$(($3 / 14)):fontcolor=white"
    fi
    ffmpeg -nostdin -v error -y -filter_complex "$graph[picture]" -f lavfi -i "anullsrc=r=44100:cl=stereo" \
        -map "[picture]" -map 0:a -t "$FILM_SECONDS" \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 32k -shortest -movflags +faststart "$1"
}
film "$canned/films/canned-360p.mp4" 848 360 360p
film "$canned/films/canned-240p.mp4" 566 240 240p
size() { numfmt --to=si --suffix=B "$(stat -c %s "$1")"; }

# The movie source's links: every item shares them (the canned server answers
# any item), one pair for the films (season 0, episode 0) and one link for each
# canned episode. Their tails follow the base address, which names the
# program's own loopback server and is encrypted when the program answers.
openssl genrsa -traditional -out "$tmp/key.pem" 2048 2>/dev/null
openssl rsa -in "$tmp/key.pem" -pubout -out "$tmp/pub.pem" 2>/dev/null
enc() {
    printf '%s' "$1" | openssl pkeyutl -encrypt -pubin -inkey "$tmp/pub.pem" -pkeyopt rsa_padding_mode:pkcs1 | base64 -w0
}
high=$(enc canned-360p.mp4)
low=$(enc canned-240p.mp4)
high_size=$(size "$canned/films/canned-360p.mp4")
low_size=$(size "$canned/films/canned-240p.mp4")
cat >"$tmp/links.json" <<JSON
{
  "v": [
    {"a": 0, "e": 0, "q": "360p", "s": "$high_size", "l": "$high", "t": 1},
    {"a": 0, "e": 0, "q": "240p", "s": "$low_size", "l": "$low", "t": 1},
    {"a": 1, "e": 1, "q": "360p", "s": "$high_size", "l": "$high", "t": 1},
    {"a": 1, "e": 2, "q": "240p", "s": "$low_size", "l": "$low", "t": 1}
  ],
  "m": null,
  "i": true
}
JSON
mv "$tmp/links.json" "$makhzan/api_makhzan_getdownloadlinks.json"
install -m 600 "$tmp/key.pem" "$key"
