#!/usr/bin/env bash
# Idle cost of the client against a bare libVLC player of the same stream (velmor-bare-player,
# the client's libVLC options), both running in the same run on a private Xvfb against the
# local stack: after a login typed through XTest, with the chat room shown and the stream
# playing, the CPU time (all threads) each process uses over ROUNDS windows of WINDOW
# seconds; then the same with the main window minimised. Prints each window's figures and
# the median ratio of each state. Updates are off in this run: an update prompt is modal
# and would swallow the click that minimises.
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
# Each measured process gets a cgroup of its own where one can be made (root, cgroup v2 or
# v1 cpuacct): it counts every thread, ended ones too, to the microsecond. Prints the file
# to read, or nothing.
own_cgroup() {
  local base dir
  for base in /sys/fs/cgroup/unified /sys/fs/cgroup /sys/fs/cgroup/cpuacct; do
    dir=$base/velmor-idle-$1
    [[ -w $base/cgroup.procs ]] && mkdir "$dir" 2>/dev/null || continue
    if echo "$1" >"$dir/cgroup.procs" 2>/dev/null; then
      if grep -qs '^usage_usec' "$dir/cpu.stat"; then echo "$dir/cpu.stat"; return; fi
      if [[ -e $dir/cpuacct.usage ]]; then echo "$dir/cpuacct.usage"; return; fi
      echo "$1" >"$base/cgroup.procs"
    fi
    rmdir "$dir"
  done
}
# CPU time of process $1 so far in milliseconds, from its cgroup file $2; without one, from
# /proc/PID/stat in clock ticks (fields 14 and 15; the name in field 2 may hold spaces, so
# count from its closing parenthesis).
cpu_ms() {
  case $2 in
    */cpu.stat) awk '$1 == "usage_usec" {printf "%.3f", $2 / 1000}' "$2" ;;
    */cpuacct.usage) awk '{printf "%.3f", $1 / 1e6}' "$2" ;;
    *) awk -v t="$ticks" '{sub(/.*\) /, ""); printf "%.3f", ($12 + $13) * 1000 / t}' "/proc/$1/stat" ;;
  esac
}
# CPU milliseconds that each of the two processes uses over the same window.
measure() {
  local c0 b0
  c0=$(cpu_ms "$client" "$client_cg") b0=$(cpu_ms "$bare" "$bare_cg")
  sleep "$window"
  awk -v c0="$c0" -v b0="$b0" -v c1="$(cpu_ms "$client" "$client_cg")" -v b1="$(cpu_ms "$bare" "$bare_cg")" \
    'BEGIN {printf "%.3f %.3f", c1 - c0, b1 - b0}'
}
report() {
  awk -v what="$1" -v c="$2" -v b="$3" -v w="$window" 'BEGIN {
    printf "%s: client %.1f ms, bare player %.1f ms of CPU over %d s (%.2f%% vs %.2f%% of a core), ratio %.2f\n",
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
client_cg=$(own_cgroup "$client") bare_cg=$(own_cgroup "$bare")
[[ -n $client_cg && -n $bare_cg ]] && echo "CPU from each process's own cgroup (microseconds)" ||
  echo "CPU from /proc/PID/stat (clock ticks of $((1000 / ticks)) ms): use long windows"
trap 'kill $client $bare 2>/dev/null; wait; rmdir "${client_cg%/*}" "${bare_cg%/*}" 2>/dev/null; rm -f "$log" "$ini"' EXIT
log_in_seeded
until [[ -n $(window_at 270x586) ]]; do sleep 0.2; done
sleep 15 # the stream connects, the chat room and its pictures load, the first ages refresh
measure_rounds "main window shown"
read -r mx my <<<"$(window_at 270x586)"
"$input" click $((mx + 241)) $((my + 13)) # the main window's minimise image
sleep 3
measure_rounds "main window minimised"
