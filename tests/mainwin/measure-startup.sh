#!/usr/bin/env bash
# Time from process start to the first window being mapped, for the client (its home
# window) and for a minimal Qt Widgets program, on a private Xvfb. Prints the median of
# RUNS starts of each and their ratio, in wall time and in CPU time (user + system of the
# process until its window is mapped: what a loaded machine's other work does not inflate).
# A third program, the minimal one with a line edit holding Chinese text, shows how much of
# the gap any window that shows text pays for the font system; the ratios stay against the
# minimal window, and a last line sets the client against this one.
#   tests/mainwin/measure-startup.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-5}
log=$(mktemp)
display_file=$(mktemp)
# A private server on a display number of its own choosing.
Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x800x24 >"$display_file" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$log" "$display_file"' EXIT
until [[ -s $display_file ]]; do sleep 0.05; done
export DISPLAY=:$(head -n 1 "$display_file") QT_QPA_PLATFORM=xcb
unset XAUTHORITY

# CPU time of a process so far, in milliseconds: the run time of each of its threads in
# nanoseconds (first field of /proc/PID/task/*/schedstat), summed.
cpu_ms() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1} END {printf "%.1f", ns / 1e6}'; }

# "WALL CPU": milliseconds from starting $2... to the mapping of a window named $1 (seen by
# velmor-map-watch, connected before the start), and the CPU milliseconds the process used
# until then.
time_to_window() {
  local name=$1; shift
  local ready t0 t1 pid cpu
  coproc WATCH { exec "$build/tests/mainwin/velmor-map-watch" "$name"; }
  local watcher=$WATCH_PID from_watcher=${WATCH[0]}
  if ! read -r -t 10 ready <&"$from_watcher"; then
    echo "velmor-map-watch did not start" >&2; kill "$watcher" 2>/dev/null; return 1
  fi
  t0=${EPOCHREALTIME/./}
  "$@" >"$log" 2>&1 &
  pid=$!
  local deadline=$((SECONDS + 30))
  until read -r -t 0.05 t1 <&"$from_watcher"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      local status=0
      wait "$pid" || status=$?
      kill "$watcher" 2>/dev/null
      # Killed by a signal: a fault of the program, not of the machine.
      if ((status > 128)); then echo "$1 crashed (signal $((status - 128)))" >&2; return 2; fi
      echo "$1 ended before showing a window:" >&2; grep -m1 . "$log" >&2
      return 1
    fi
    if ! kill -0 "$watcher" 2>/dev/null || ((SECONDS > deadline)); then
      echo "no window of $1 was seen mapped" >&2
      kill "$pid" "$watcher" 2>/dev/null; wait "$pid" 2>/dev/null; return 1
    fi
  done
  cpu=$(cpu_ms "$pid")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  wait "$watcher" 2>/dev/null || true
  awk -v t0="$t0" -v t1="$t1" -v cpu="$cpu" 'BEGIN {printf "%.1f %s\n", (t1 - t0) / 1000, cpu}'
}

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

minimal=("$build/tests/mainwin/velmor-minimal-window")
# One unmeasured start of each warms the file cache.
time_to_window minimal "${minimal[@]}" >/dev/null || true
time_to_window "minimal text" "${minimal[@]}" --with-text >/dev/null || true
time_to_window "Velmor社交电台" "$build/bin/VelmorFm" >/dev/null || true

declare -a wall_minimal cpu_minimal wall_text cpu_text wall_client cpu_client
failed=0 crashed=0
# "KEY TITLE PROGRAM...": one start, its wall and CPU times added to wall_KEY and cpu_KEY. A
# start that could not reach the server (it happens on a busy shared machine) is skipped
# and counted, not measured; a crash is counted apart and fails the measurement.
measure() {
  local key=$1 status=0 t
  shift
  t=$(time_to_window "$@") || status=$?
  if ((status == 0)); then
    declare -n wall=wall_$key cpu=cpu_$key
    wall+=("${t% *}") cpu+=("${t#* }")
  elif ((status == 2)); then crashed=$((crashed + 1)); else failed=$((failed + 1)); fi
}
for ((i = 0; i < runs; i++)); do
  measure minimal minimal "${minimal[@]}"
  measure text "minimal text" "${minimal[@]}" --with-text
  measure client "Velmor社交电台" "$build/bin/VelmorFm"
done
# "LABEL KEY": the starts of KEY and their medians.
report() {
  declare -n wall=wall_$2 cpu=cpu_$2
  echo "$1 ${wall[*]} ms (median $(printf '%s\n' "${wall[@]}" | median)); CPU ${cpu[*]} ms (median $(printf '%s\n' "${cpu[@]}" | median))"
}
report "minimal window:" minimal
report "minimal window with text:" text
report "VelmorFm home: " client
m=$(printf '%s\n' "${wall_minimal[@]}" | median) mc=$(printf '%s\n' "${cpu_minimal[@]}" | median)
t=$(printf '%s\n' "${wall_text[@]}" | median) tc=$(printf '%s\n' "${cpu_text[@]}" | median)
c=$(printf '%s\n' "${wall_client[@]}" | median) cc=$(printf '%s\n' "${cpu_client[@]}" | median)
awk -v c="$c" -v m="$m" 'BEGIN {printf "ratio: %.2f\n", c / m}'
awk -v c="$cc" -v m="$mc" 'BEGIN {printf "CPU ratio: %.2f\n", c / m}'
awk -v t="$t" -v m="$m" -v tc="$tc" -v mc="$mc" \
  'BEGIN {printf "minimal window with text against the minimal window: %.2f (CPU %.2f)\n", t / m, tc / mc}'
awk -v c="$c" -v t="$t" -v cc="$cc" -v tc="$tc" \
  'BEGIN {printf "client against the minimal window with text: %.2f (CPU %.2f)\n", c / t, cc / tc}'
((failed == 0)) || echo "starts skipped: $failed"
((crashed == 0)) || { echo "starts that crashed: $crashed"; exit 1; }
