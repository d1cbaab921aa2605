#!/usr/bin/env bash
# Makes the movie-source server's canned answers of the "test" environment: a
# key pair of its own (the production key never enters the assets), and the
# base addresses and download links encrypted for it, as the server sends them.
#   make_makhzan_answers.sh <answers-folder> <private-key-file>
set -euo pipefail
out_dir=$1
key=$2
mkdir -p "$out_dir" "$(dirname "$key")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

openssl genrsa -traditional -out "$tmp/key.pem" 2048 2>/dev/null
openssl rsa -in "$tmp/key.pem" -pubout -out "$tmp/pub.pem" 2>/dev/null
enc() {
    printf '%s' "$1" | openssl pkeyutl -encrypt -pubin -inkey "$tmp/pub.pem" -pkeyopt rsa_padding_mode:pkcs1 | base64 -w0
}

base1=$(enc "https://example.org/vesk-test/films/")
base2=$(enc "https://example.org/vesk-test/mirror/")
link1=$(enc "sample-720p.mp4")
link2=$(enc "sample-1080p.mp4")

cat > "$tmp/base.json" <<JSON
{
  "v": {
    "s": [
      {"o": 1, "c": 1, "a": "$base1"},
      {"o": 2, "c": 2, "a": "$base2"}
    ]
  },
  "m": null,
  "i": true
}
JSON
cat > "$tmp/links.json" <<JSON
{
  "v": [
    {"a": 1, "e": 1, "q": "720p", "s": "700MB", "l": "$link1", "t": 1},
    {"a": 1, "e": 1, "q": "1080p", "s": "1.4GB", "l": "$link2", "t": 2}
  ],
  "m": null,
  "i": true
}
JSON
mv "$tmp/base.json" "$out_dir/api_makhzan_base_info.json"
mv "$tmp/links.json" "$out_dir/api_makhzan_getdownloadlinks.json"
install -m 600 "$tmp/key.pem" "$key"
