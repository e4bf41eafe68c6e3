#!/usr/bin/env bash
# The real client on a private Xvfb against the local stack: screenshots of the channel tab,
# the channel pop-up, a channel's voice-blog window, the programme schedule and the channel
# create window with its result panel. PNGs land in
# BUILD_DIR/channel-shots/*.png.
#   tests/channels/shoot-channels.sh BUILD_DIR   (the stack must be up: scripts/stack up --dir BUILD_DIR/stack --build BUILD_DIR)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z ${VELMOR_SHOOT_INNER:-} ]]; then
  VELMOR_SHOOT_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$here/shoot-channels.sh" "$build"
fi
out=$build/channel-shots
mkdir -p "$out"
export VELMOR_INI=$build/stack/velmorfm.ini QT_QPA_PLATFORM=xcb
shot() { "$build/tools/screenshot/velmor-shot" "$out/$1.png"; }
source "$here/../mainwin/xsession.sh"

start_client "$out/client.log"
log_in_seeded
sleep 3
read -r mx my <<<"$(window_at 270x586)"
"$input" click $((mx + 222)) $((my + 74)) # 频道: the official channels
sleep 3
shot channel-official
"$input" click $((mx + 103)) $((my + 107)) # 我的
sleep 3
shot channel-mine
"$input" click $((mx + 37)) $((my + 107)) # 官方 again, then rest on the first tile
sleep 3
"$input" move $((mx + 60)) $((my + 175))
sleep 3
shot channel-popup
"$input" click $((mx + 60)) $((my + 175)) # open the channel
wait_for 344x585
sleep 3
shot channel-window
read -r cx cy <<<"$(window_at 344x585)"
"$input" click $((cx + 332)) $((cy + 20)) # its close button: the window blends out
sleep 1
"$input" click $((mx + 131)) $((my + 74)) # 节目单
wait_for 270x525
sleep 3
shot schedule
"$input" click $((mx + 233)) $((my + 106)) # 创建频道
wait_for 400x207
sleep 1
shot channel-create
read -r ox oy <<<"$(window_at 400x207)"
"$input" click $((ox + 356)) $((oy + 189)) # 确定 without a name: the result panel
sleep 1
shot channel-create-result
echo "screenshots: $out/{channel-official,channel-mine,channel-popup,channel-window,schedule,channel-create,channel-create-result}.png"
