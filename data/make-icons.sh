#!/usr/bin/env bash
# Scales our logo to the icon-theme sizes the desktop entry uses.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  convert ../assets/images/logo.png -resize ${size}x${size} -strip icons/kivo-${size}.png
done
