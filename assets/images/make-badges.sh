#!/usr/bin/env bash
# Draws the node badges with ImageMagick: marks shown 12 px high, drawn at 2x, one image for the light theme
# and one for the dark theme (the dark ones use lighter fills so they read on dark cards).
# High speed: a lightning bolt in a rounded chip; PRO and PREMIUM: text chips.
set -euo pipefail
cd "$(dirname "$0")"
FONT=DejaVu-Sans-Bold

chip() { # name, width, fill, text colour, text
  convert -size "$2"x48 xc:none -fill "$3" -draw "roundrectangle 0,0 $(($2 - 1)),47 12,12" \
    -font "$FONT" -pointsize 30 -fill "$4" -gravity center -annotate +0+1 "$5" -resize x24 "$1"
}

bolt() { # name, fill, bolt colour
  convert -size 72x48 xc:none -fill "$2" -draw "roundrectangle 0,0 71,47 12,12" \
    -fill "$3" -draw "polygon 40,5 20,27 33,27 28,43 52,19 38,19 44,5" -resize x24 "$1"
}

bolt badge_speed_light.png '#FFE7C2' '#E07A00'
bolt badge_speed_dark.png '#5A3A00' '#FFC266'
chip badge_pro_light.png 84 '#22795A' white PRO
chip badge_pro_dark.png 84 '#8FD8B4' '#0B3B28' PRO
chip badge_premium_light.png 168 '#7A4A00' '#FFE08A' PREMIUM
chip badge_premium_dark.png 168 '#FFD36B' '#3A2500' PREMIUM
chip badge_new.png 84 '#E5484D' white NEW
chip badge_lite_light.png 96 '#3B6FB6' white LITE
chip badge_lite_dark.png 96 '#A9C7FF' '#0B2A55' LITE
