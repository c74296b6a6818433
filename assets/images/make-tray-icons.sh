#!/usr/bin/env bash
# Draws the application and tray icons with ImageMagick: the logo mark, green while connected and
# grey with a dimmed stroke while disconnected, each as one .ico holding 16 to 256 px. The small
# sizes are drawn on their own (not scaled down) with a heavier stroke, so they stay readable.
set -euo pipefail
cd "$(dirname "$0")"

# draw SIZE TOP BOTTOM STROKE DOT OUT
draw() {
  local s=$1 top=$2 bottom=$3 stroke=$4 dot=$5 out=$6
  local big=512 width=56
  if [ "$s" -le 24 ]; then width=88; fi
  convert -size ${big}x${big} gradient:"$top-$bottom" -alpha set \
    \( -size ${big}x${big} xc:none -fill white -draw "roundrectangle 16,16 496,496 112,112" \) \
    -compose DstIn -composite -compose Over \
    -draw "stroke $stroke stroke-width $width stroke-linecap round stroke-linejoin round fill none line 176,140 176,372 polyline 340,140 214,256 340,372" \
    -draw "fill $dot circle 372,256 372,284" \
    -filter Lanczos -resize ${s}x${s} "$out"
}

for variant in connected disconnected; do
  if [ $variant = connected ]; then
    colours=('#2FA57A' '#1A5E46' white '#BFF2DC'); name=app_icon
  else
    colours=('#9AA19E' '#5F6663' '#E4E7E5' '#5F6663'); name=app_icon_disc
  fi
  tmp=$(mktemp -d)
  files=()
  for s in 16 20 22 24 32 40 48 64 128 256; do
    draw $s "${colours[@]}" "$tmp/$s.png"
    files+=("$tmp/$s.png")
  done
  convert "${files[@]}" $name.ico
  rm -rf "$tmp"
done
