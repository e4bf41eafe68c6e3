#!/usr/bin/env bash
# The real client on a private Xvfb against the local stack: screenshots of the home window,
# of the main window after a login typed through XTest, of the mini window and of the full
# view again. PNGs land in BUILD_DIR/mainwin-shots/run-*.png.
#   tests/mainwin/shoot-client.sh BUILD_DIR      (the stack must be up: scripts/stack up --dir BUILD_DIR/stack --build BUILD_DIR)
#   QT_SCALE_FACTOR=2 tests/mainwin/shoot-client.sh BUILD_DIR   the same at 2x (whole factors only)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z ${VELMOR_SHOOT_INNER:-} ]]; then
  s=${QT_SCALE_FACTOR:-1}
  VELMOR_SHOOT_INNER=1 exec xvfb-run -a -s "-screen 0 $((1280 * s))x$((800 * s))x24" "$here/shoot-client.sh" "$build"
fi
out=$build/mainwin-shots
mkdir -p "$out"
export VELMOR_INI=$build/stack/velmorfm.ini QT_QPA_PLATFORM=xcb
shot() { "$build/tools/screenshot/velmor-shot" "$out/run-$1.png"; }
source "$here/xsession.sh"

start_client "$out/run-client.log"
wait_for 302x205
sleep 1
shot home
log_in_seeded
sleep 6 # the stream connects, the chat room and the pictures load
shot main
echo "VelmorFm resident memory after login (chat room shown, stream playing): $(awk '/VmRSS/ {print $2, $3}' /proc/$client_pid/status)"
read -r mx my <<<"$(window_at 270x586)"
click_in "$mx" "$my" 23 571 # 收起
sleep 2
shot mini
click_in "$mx" "$my" 103 74 # the mini window's 聊天室
sleep 2
shot full
echo "screenshots: $out/run-{home,main,mini,full}.png"
