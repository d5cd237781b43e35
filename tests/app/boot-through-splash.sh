#!/bin/sh
# The program opens on the splash, then the content download screen, then the main menu; a
# level asked for by number skips the three.
# usage: boot-through-splash.sh EXECUTABLE
set -eu
exe=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$exe" --headless --frames 240 --data-dir "$dir/data" --trace "$dir/boot.trace"
order=$(grep '"state":"activated"' "$dir/boot.trace" | sed 's/.*"name":"\([^"]*\)".*/\1/' | tr '\n' ' ')
[ "$order" = "Splash AssetLoader Startup MainMenu " ] || { echo "scenes opened: $order"; exit 1; }
[ -f "$dir/data/ContentCache/catalog.json" ] || { echo "nothing was downloaded into the cache"; exit 1; }
"$exe" --headless --level 0 --frames 30 --data-dir "$dir/level" --trace "$dir/level.trace"
if grep -q '"name":"Splash"' "$dir/level.trace"; then
  echo "a level start went through the splash"
  exit 1
fi
