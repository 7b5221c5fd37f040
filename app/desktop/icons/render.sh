#!/usr/bin/env bash
# Renders the PNG sizes of the application icon from quillmor.svg (rsvg-convert, from
# librsvg2-bin, which ./dev deps installs). Run it after changing the drawing and commit the PNGs:
# the build itself needs no image tool.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" quillmor.svg --output "quillmor-$size.png"
done
