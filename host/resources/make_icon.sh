#!/usr/bin/env bash
# Renders hub_icon.mvg into the program icon (seven sizes) and the desktop-menu picture.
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
cp "$work/hub_256.png" ../linux/solvane.png
identify solvane.ico
