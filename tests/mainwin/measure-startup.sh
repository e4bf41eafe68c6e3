#!/usr/bin/env bash
# Time from process start to the first window being mapped, for the client (its home
# window) and for a minimal Qt Widgets program, on a private Xvfb. Prints the median of
# RUNS starts of each and their ratio.
#   tests/mainwin/measure-startup.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-5}
if [[ -z ${VELMOR_MEASURE_INNER:-} ]]; then
  self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
  VELMOR_MEASURE_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$self" "$build" "$runs"
fi
export QT_QPA_PLATFORM=xcb

# Milliseconds from starting $2... to a viewable window named $1.
time_to_window() {
  local name=$1; shift
  local t0 t1 pid
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  until xwininfo -name "$name" 2>/dev/null | grep -q IsViewable; do
    if ! kill -0 "$pid" 2>/dev/null; then echo "program ended before showing a window" >&2; return 1; fi
    sleep 0.005
  done
  t1=$(date +%s%N)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo $(( (t1 - t0) / 1000000 ))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

client=() minimal=()
for ((i = 0; i < runs; i++)); do
  minimal+=("$(time_to_window minimal "$build/tests/mainwin/velmor-minimal-window")")
  client+=("$(time_to_window "Velmor社交电台" "$build/bin/VelmorFm")")
done
m=$(printf '%s\n' "${minimal[@]}" | median)
c=$(printf '%s\n' "${client[@]}" | median)
echo "minimal window: ${minimal[*]} ms (median $m)"
echo "VelmorFm home:  ${client[*]} ms (median $c)"
awk -v c="$c" -v m="$m" 'BEGIN {printf "ratio: %.2f\n", c / m}'
