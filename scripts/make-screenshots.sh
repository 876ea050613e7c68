#!/usr/bin/env bash
# Makes the README's screenshots (docs/*.png) of the desktop program under a
# virtual X server with a window manager: the main window showing a picture
# opened from the command line, and the Data Entry dialog over it.
# Needs a build in build/; installs Xvfb, openbox, xdotool and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ensure-packages.sh
tavrisk_ensure_packages xvfb openbox xdotool imagemagick x11-utils

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=:77 HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# A picture of a sunny coast, drawn here.
picture="$work/harbour.jpg"
convert -size 640x420 gradient:'#87ceeb'-'#f4e3b1' \
  \( -size 640x420 xc:none -fill '#2a9d8f' \
     -draw "polygon 0,420 0,300 120,210 260,330 380,190 520,300 640,240 640,420" \) -composite \
  -fill '#ff8c1a' -draw "circle 500,90 500,130" \
  -fill '#264653' -draw "polygon 0,420 0,360 180,290 330,380 470,320 640,390 640,420" \
  -quality 90 "$picture"

Xvfb "$DISPLAY" -screen 0 1000x680x24 -nolisten tcp &
sleep 1
openbox &
sleep 1
build/app/tavrisk "$picture" &
window=$(xdotool search --sync --name "Orvane Tavrisk" | head -1)
xdotool windowsize "$window" 760 560
xdotool windowmove "$window" 20 20
sleep 1
xdotool key --window "$window" alt+w; sleep 0.5; xdotool key t; sleep 1   # Window > Tile
import -frame -window "$window" -strip docs/main-window.png

xdotool key --window "$window" alt+h; sleep 0.5; xdotool key d            # Hide Data In Image
dialog=$(xdotool search --sync --name "^Data Entry$" | head -1)
sleep 1
import -frame -window "$dialog" -strip docs/data-entry.png
xdotool key Escape
echo "docs/main-window.png and docs/data-entry.png written"
