#!/usr/bin/env bash
# Renders resources/art/*.svg into the program's icon and pictures (run from anywhere).
# Needs rsvg-convert (apt-get install librsvg2-bin: IM6 has no good SVG coder), zopflipng
# (apt-get install zopfli: the same pixels in about a tenth fewer bytes), pngquant (apt-get
# install pngquant: the logo in 256 colours with alpha, 49 dB from the render, 40% fewer bytes,
# which the release's size cap needs) and python3.
set -euo pipefail
art=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(dirname "$art")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

png() {
    rsvg-convert -w "$2" -h "$2" -o "$tmp/$3.png" "$art/$1.svg"
    zopflipng -m -y "$tmp/$3.png" "$tmp/$3.png" >/dev/null
}

# Icon: 16..256, 32-bit with alpha, every size stored as PNG (see ico.py).
icons=()
for s in 16 24 32 48 64 256; do png icone "$s" "icon$s"; icons+=("$tmp/icon$s.png"); done
python3 "$art/ico.py" "$out/zvrupdate.ico" "${icons[@]}"

# Pictures: PNG with straight alpha, as the program loads them (RCDATA of type PNG).
for spec in logo:105:logo logo:210:logo@2x atualizacao:32:atualizacao atualizacao:64:atualizacao@2x; do
    IFS=: read -r svg size name <<<"$spec"
    png "$svg" "$size" "$name"
    if [[ $svg == logo ]]; then
        pngquant --quality=90-100 --speed 1 --force --output "$tmp/$name.png" "$tmp/$name.png"
        zopflipng -m -y "$tmp/$name.png" "$tmp/$name.png" >/dev/null
    fi
    cp "$tmp/$name.png" "$out/$name.png"
done
echo "rendered into $out"
