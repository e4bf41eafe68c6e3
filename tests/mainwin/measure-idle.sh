#!/usr/bin/env bash
# Idle cost of the client against a bare libVLC player of the same stream (velmor-bare-player,
# the client's libVLC options), both running in the same run on a private Xvfb against the
# local stack: after a login typed through XTest, with the chat room shown and the stream
# playing, the CPU time (user + system, all threads, from /proc/PID/stat) each process uses
# over ROUNDS windows of WINDOW seconds; then the same with the main window minimised.
# Prints each window's figures and the median ratio of each state. Updates are off in this
# run: an update prompt is modal and would swallow the click that minimises.
#   tests/mainwin/measure-idle.sh BUILD_DIR [WINDOW_SECONDS [ROUNDS]]
# The stack must be up: scripts/stack up --dir BUILD_DIR/stack --build BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
window=${2:-20}
rounds=${3:-9}
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z ${VELMOR_IDLE_INNER:-} ]]; then
  VELMOR_IDLE_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$here/measure-idle.sh" "$build" "$window" "$rounds"
fi
ini=$(mktemp --suffix=.ini)
sed 's/^PublicKey=.*/PublicKey=/' "$build/stack/velmorfm.ini" >"$ini"
export VELMOR_INI=$ini QT_QPA_PLATFORM=xcb
ticks=$(getconf CLK_TCK)
stream=$(sed -n 's/^StreamUrl=//p' "$ini")
source "$here/xsession.sh"
# CPU time of a process so far, in milliseconds (fields 14 and 15 of /proc/PID/stat; the
# name in field 2 may hold spaces, so count from its closing parenthesis).
cpu_ms() { awk -v t="$ticks" '{sub(/.*\) /, ""); print int(($12 + $13) * 1000 / t)}' "/proc/$1/stat"; }
# CPU milliseconds that each of the two processes uses over the same window.
measure() {
  local c0 b0
  c0=$(cpu_ms "$client") b0=$(cpu_ms "$bare")
  sleep "$window"
  echo "$(($(cpu_ms "$client") - c0)) $(($(cpu_ms "$bare") - b0))"
}
report() {
  awk -v what="$1" -v c="$2" -v b="$3" -v w="$window" 'BEGIN {
    printf "%s: client %d ms, bare player %d ms of CPU over %d s (%.2f%% vs %.2f%% of a core), ratio %.2f\n",
      what, c, b, w, c / w / 10, b / w / 10, (b > 0 ? c / b : 0) }'
}
# ROUNDS windows in a row, each reported; then their median ratio.
measure_rounds() {
  local ratios=() c b
  for ((i = 0; i < rounds; i++)); do
    read -r c b <<<"$(measure)"
    report "$1" "$c" "$b"
    ratios+=("$(awk -v c="$c" -v b="$b" 'BEGIN {printf "%.3f", (b > 0 ? c / b : 0)}')")
  done
  printf '%s\n' "${ratios[@]}" | sort -g | awk -v what="$1" '{a[NR]=$1} END {printf "%s: median ratio %.2f\n", what, a[int((NR+1)/2)]}'
}

rm -rf "$build/bin/ccfs" # no remembered login name in the way of the typed one
log=$(mktemp)
"$build/bin/VelmorFm" >"$log" 2>&1 &
client=$!
"$build/tests/mainwin/velmor-bare-player" "$stream" >/dev/null 2>&1 &
bare=$!
trap 'kill $client $bare 2>/dev/null || true; rm -f "$log" "$ini"' EXIT
log_in_seeded
until [[ -n $(window_at 270x586) ]]; do sleep 0.2; done
sleep 15 # the stream connects, the chat room and its pictures load, the first ages refresh
measure_rounds "main window shown"
read -r mx my <<<"$(window_at 270x586)"
"$input" click $((mx + 241)) $((my + 13)) # the main window's minimise image
sleep 3
measure_rounds "main window minimised"
