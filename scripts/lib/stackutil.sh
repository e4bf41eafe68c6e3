#!/usr/bin/env bash
# Small helpers shared by the stack scripts: ports, process checks, waiting.

stack_port_open() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# A loopback port that nothing listens on, below the kernel's ephemeral range.
stack_free_port() {
  local port _
  for _ in $(seq 1 200); do
    port=$((20000 + RANDOM % 12000))
    if ! stack_port_open "$port"; then
      echo "$port"
      return 0
    fi
  done
  echo "stack: no free port found" >&2
  return 1
}

# Alive and not a zombie.
stack_alive() {
  local state
  [[ -n ${1:-} && -r /proc/$1/stat ]] || return 1
  state=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)
  [[ -n $state && $state != Z ]]
}

# The process runs the given executable (guards against a recycled process id).
stack_runs() {
  local pid=$1 exe=$2
  [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$(readlink -f "$exe")" ]]
}

# Waits until a command succeeds, polling every 0.2 s, at most SECONDS_MAX seconds.
stack_wait_for() {
  local seconds_max=$1
  shift
  local deadline=$((SECONDS + seconds_max))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# Ends a process by id: TERM, up to 10 s, then KILL.
stack_stop_pid() {
  local pid=$1
  stack_alive "$pid" || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  stack_wait_for 10 bash -c "! kill -0 $pid 2>/dev/null || [[ \$(sed 's/^.*) //' /proc/$pid/stat 2>/dev/null | cut -c1) == Z ]]" ||
    kill -KILL "$pid" 2>/dev/null
  return 0
}

stack_random_secret() {
  head -c 18 /dev/urandom | base64 | tr -d '/+=' | head -c 20
}
