#!/usr/bin/env bash
# The real client on a private Xvfb against the local stack: the seeded user's private-message
# groups (list 103) and the conversation opened from the first group.
# PNGs land in BUILD_DIR/mainwin-shots/pm-{groups,conversation}.png.
#   tests/mainwin/shoot-pm.sh BUILD_DIR      (the stack must be up: scripts/stack up --dir BUILD_DIR/stack --build BUILD_DIR)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z ${VELMOR_SHOOT_INNER:-} ]]; then
  VELMOR_SHOOT_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$here/shoot-pm.sh" "$build"
fi
out=$build/mainwin-shots
mkdir -p "$out"
export VELMOR_INI=$build/stack/velmorfm.ini QT_QPA_PLATFORM=xcb
shot() { "$build/tools/screenshot/velmor-shot" "$out/pm-$1.png"; }
source "$here/xsession.sh"

start_client "$out/pm-client.log"
log_in_seeded
sleep 3
# An update published on the stack asks first: answer "No" (the right button of the box).
read -r bw bh bx by <<<"$({ xwininfo -root -tree || true; } | sed -nE '/升级提示/{s/.* ([0-9]+)x([0-9]+)\+-?[0-9]+\+-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2 \3 \4/p;q}')"
if [[ -n ${bw:-} ]]; then "$input" click $((bx + bw - 45)) $((by + bh - 22)); sleep 1; fi
read -r mx my <<<"$(window_at 270x586)"
"$input" click $((mx + 155)) $((my + 571)) # 私信
sleep 3 # the groups and their avatars load
shot groups
"$input" click $((mx + 150)) $((my + 124 + 40)) # the first group
wait_for 400x371
sleep 3 # the conversation loads
shot conversation
echo "screenshots: $out/pm-{groups,conversation}.png"
