#!/usr/bin/env bash
# Draws our logo mark with ImageMagick: a rounded green square with a white "K" stroke.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 512x512 gradient:'#2FA57A-#1A5E46' -alpha set \
  \( -size 512x512 xc:none -fill white -draw "roundrectangle 16,16 496,496 112,112" \) \
  -compose DstIn -composite -compose Over \
  -draw "stroke white stroke-width 56 stroke-linecap round stroke-linejoin round fill none line 176,140 176,372 polyline 340,140 214,256 340,372" \
  -draw "fill #BFF2DC circle 372,256 372,284" \
  -resize 256x256 logo.png
