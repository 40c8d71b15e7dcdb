#!/usr/bin/env bash
# Renders hub_icon.mvg into the program icon (seven sizes) and the desktop-menu pictures (the
# hicolor theme's sizes).
# Run it after changing the drawing and commit what it writes.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -background none mvg:hub_icon.mvg "$work/hub_1024.png"
sizes=(256 64 48 32 24 20 16)
frames=()
for size in "${sizes[@]}"; do
  convert "$work/hub_1024.png" -filter Lanczos -resize "${size}x${size}" \
    -depth 8 -define png:color-type=6 "$work/hub_$size.png"
  frames+=("$work/hub_$size.png")
done
convert "${frames[@]}" -depth 8 solvane.ico
convert "$work/hub_1024.png" -filter Lanczos -resize 128x128 -depth 8 -define png:color-type=6 \
  "$work/hub_128.png"
for size in 256 128 64 48 32; do
  cp "$work/hub_$size.png" "../linux/icons/solvane-$size.png"
done
identify solvane.ico
