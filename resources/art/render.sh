#!/usr/bin/env bash
# Renders resources/art/*.svg into the program's icon and bitmaps (run from anywhere).
# Needs rsvg-convert (apt-get install librsvg2-bin: IM6 has no good SVG coder), ImageMagick's convert, python3.
set -euo pipefail
art=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(dirname "$art")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

png() { rsvg-convert -w "$2" -h "$2" -o "$tmp/$3.png" "$art/$1.svg"; }

# Icon: 16..256, 32-bit with alpha (ImageMagick stores 256 as PNG, the rest as 32-bit DIBs).
icons=()
for s in 16 24 32 48 64 256; do png icone "$s" "icon$s"; icons+=("$tmp/icon$s.png"); done
convert "${icons[@]}" "$out/zvrupdate.ico"

# Bitmaps: 40-byte header, 32 bpp, BI_RGB, straight alpha (see bmp32.py).
for spec in logo:105:logo logo:210:logo@2x atualizacao:32:atualizacao atualizacao:64:atualizacao@2x; do
    IFS=: read -r svg size name <<<"$spec"
    png "$svg" "$size" "$name"
    python3 "$art/bmp32.py" "$tmp/$name.png" "$out/$name.bmp"
done
echo "rendered into $out"
