#!/bin/sh
# The bot in a window plays the game it plays headless: one seed, one summary line, with the desktop
# ad network's banner and cards on screen. Arguments: the game, xvfb-run, a settings file, a scratch
# directory.
set -eu
exe=$1
xvfb=$2
settings=$3
scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch"
headless=$("$exe" --headless --settings "$settings" --autoplay 20 --seed 3 --data-dir "$scratch/headless" 2>/dev/null)
window=$(SDL_AUDIODRIVER=dummy "$xvfb" -a -s "-screen 0 700x1000x24" "$exe" --settings "$settings" \
  --autoplay 20 --seed 3 --data-dir "$scratch/window" 2>/dev/null || true)
echo "headless: $headless"
echo "window:   $window"
rm -rf "$scratch"
[ -n "$headless" ] && [ "$headless" = "$window" ]
