#!/usr/bin/env bash
# Renders the PNG sizes and the Windows icon from trackmint.svg. The results
# are kept in the tree, so only a changed drawing needs this. Needs
# librsvg2-bin (rsvg-convert) and icoutils (icotool).
set -euo pipefail
cd "$(dirname "$0")"
sizes=(16 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
    rsvg-convert -w "$size" -h "$size" trackmint.svg -o "icons/trackmint-$size.png"
done
# The small sizes as bitmaps, the large ones as PNG inside the icon.
icotool -c -o trackmint.ico icons/trackmint-{16,24,32,48}.png \
    -r icons/trackmint-64.png -r icons/trackmint-128.png -r icons/trackmint-256.png
