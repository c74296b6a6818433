#!/usr/bin/env bash
# Draws our illustrations with ImageMagick, in the logo's greens on a transparent ground so that
# they sit on light and dark themes alike: a soft round backdrop, line drawings in green, one
# accent colour. Each is drawn at 640x640 and reduced to 320x320.
set -euo pipefail
cd "$(dirname "$0")"

GREEN='#2FA57A'
DEEP='#1E7354'
PALE='#BFF2DC'
BACK='rgba(47,165,122,0.16)'
ACCENT='#F08A5D'

draw() { # name, then draw primitives
  local name=$1; shift
  convert -size 640x640 xc:none -fill "$BACK" -draw "circle 320,320 320,56" "$@" -resize 320x320 "$name"
}

# Network failure: wi-fi arcs with a warning badge.
draw network.png \
  -fill none -stroke "$GREEN" -strokewidth 30  \
  -draw "stroke-linecap round stroke-linejoin round arc 140,190 500,550 215,325" \
  -draw "stroke-linecap round stroke-linejoin round arc 200,250 440,490 215,325" \
  -draw "stroke-linecap round stroke-linejoin round arc 260,310 380,430 215,325" \
  -stroke none -fill "$GREEN" -draw "circle 320,385 320,407" \
  -fill "$ACCENT" -draw "circle 445,445 445,505" \
  -fill white -draw "stroke-linecap round stroke-linejoin round roundrectangle 436,412 454,452 9,9" -draw "circle 445,474 445,484"

# Empty list: an open tray with a few floating specks.
draw empty.png \
  -fill "$PALE" -stroke "$GREEN" -strokewidth 18  \
  -draw "stroke-linecap round stroke-linejoin round polygon 170,330 230,230 410,230 470,330 470,440 170,440" \
  -fill white -draw "stroke-linecap round stroke-linejoin round polygon 170,330 260,330 285,370 355,370 380,330 470,330 470,440 170,440" \
  -stroke none -fill "$GREEN" -draw "circle 250,170 250,182" -draw "circle 330,140 330,156" -draw "circle 400,175 400,185"

# Guide 1: one tap connects, a big power button with rings.
draw guide_1.png \
  -fill none -stroke "$PALE" -strokewidth 14 -draw "circle 320,320 320,110" \
  -stroke "$GREEN" -strokewidth 10 -draw "circle 320,320 320,150" \
  -fill "$GREEN" -stroke none -draw "circle 320,320 320,190" \
  -fill none -stroke white -strokewidth 26  \
  -draw "stroke-linecap round stroke-linejoin round arc 245,245 395,395 -50,230" -draw "stroke-linecap round stroke-linejoin round line 320,235 320,320"

# Guide 2: several devices at once, a laptop, a tablet and a phone.
draw guide_2.png \
  -fill white -stroke "$GREEN" -strokewidth 16  \
  -draw "stroke-linecap round stroke-linejoin round roundrectangle 95,200 405,395 18,18" \
  -fill "$PALE" -draw "stroke-linecap round stroke-linejoin round roundrectangle 70,395 430,427 12,12" \
  -fill white -draw "stroke-linecap round stroke-linejoin round roundrectangle 345,250 465,450 16,16" \
  -draw "stroke-linecap round stroke-linejoin round roundrectangle 430,320 510,460 14,14" \
  -stroke none -fill "$GREEN" -draw "circle 405,425 405,432" -draw "circle 470,445 470,451" \
  -fill "$PALE" -draw "stroke-linecap round stroke-linejoin round roundrectangle 123,228 320,367 8,8" \
  -fill "$GREEN" -draw "stroke-linecap round stroke-linejoin round polygon 200,260 200,336 266,298"

# Guide 3: fast worldwide, a globe with a speeding orbit.
draw guide_3.png \
  -fill white -stroke "$GREEN" -strokewidth 16 -draw "circle 300,330 300,175" \
  -fill none -stroke "$GREEN" -strokewidth 12 \
  -draw "ellipse 300,330 70,155 0,360" -draw "stroke-linecap round stroke-linejoin round line 145,330 455,330" \
  -draw "stroke-linecap round stroke-linejoin round arc 170,220 430,280 0,360" \
  -stroke "$ACCENT" -strokewidth 18  \
  -draw "stroke-linecap round stroke-linejoin round arc 110,120 560,560 -80,10" \
  -fill "$ACCENT" -stroke none -draw "stroke-linecap round stroke-linejoin round polygon 540,310 575,360 505,365"
