# Sourced by the scripts that drive the real client on a private Xvfb: windows found by their
# size, clicks relative to a window, and the seeded user's login typed through XTest.
# QT_SCALE_FACTOR (whole factors) scales sizes and offsets given in the windows' own units.
xsession_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
input=$xsession_dir/xinput.py
scale=${QT_SCALE_FACTOR:-1}

# The position of the first viewable window of this size.
window_at() {
  local size="$((${1%x*} * scale))x$((${1#*x} * scale))"
  { xwininfo -root -tree || true; } | sed -nE "/ $size\+/{s/.* $size\+([0-9]+)\+([0-9]+).*/\1 \2/p;q}"
}
# Waits (at most 30 s) until a window of this size shows.
wait_for() {
  for _ in $(seq 150); do [[ -n $(window_at "$1") ]] && return 0; sleep 0.2; done
  echo "no window $1" >&2
  return 1
}
# A click at (x, y) units from a window's corner at (wx, wy) screen pixels: click_in wx wy x y.
click_in() { "$input" click $(($1 + $3 * scale)) $(($2 + $4 * scale)); }
# Starts the client of $build with no remembered login name in the way of the typed one,
# its output in $1; it is ended when the script exits.
start_client() {
  rm -rf "$build/bin/ccfs"
  "$build/bin/VelmorFm" >"$1" 2>&1 &
  client_pid=$!
  trap 'kill $client_pid 2>/dev/null || true' EXIT
}
# Logs the seeded user in from the home window and waits for the main window.
log_in_seeded() {
  local hx hy
  wait_for 302x205
  sleep 1
  read -r hx hy <<<"$(window_at 302x205)"
  click_in "$hx" "$hy" 150 66 && "$input" type "xiaoming@velmor.local"
  click_in "$hx" "$hy" 150 98 && "$input" type "velmor123"
  click_in "$hx" "$hy" 150 165
  wait_for 270x586
}
