#!/usr/bin/env bash
# Runs the stack's ActiveMQ broker (Debian's activemq package) in a folder of its own, on
# loopback ports chosen free at start, with stack/activemq/activemq.xml as its configuration.
#
# Source it for the functions:
#   activemq_start DIR [LOG_DIR] [STOMP_PORT] [OPENWIRE_PORT]
#   activemq_stop DIR
#   activemq_status DIR
# or run it as a command: activemq.sh start|stop|status DIR [...]
#
# activemq_start: DIR gets conf/ data/ tmp/ lib/ and the log goes to LOG_DIR/activemq.log
# (default DIR/log). Ports are the ones given, else those of an earlier start in DIR (a restart
# keeps them), else free ones.
#
# Accounts (the broker's Shiro plugin, see stack/activemq/activemq.xml):
#   "user"             $VELMOR_BROKER_PASSWORD: the shared login, reads /topic/VELMOR.PUBLIC only
#   "velmor-publisher" $VELMOR_BROKER_PUBLISHER_PASSWORD: the service, writes /topic/VELMOR.*
#   every user         the push users file, $VELMOR_BROKER_PUSH_USERS (default DIR/push-users.properties),
#                      which the service rewrites; created empty (mode 600) when missing
# A password not given is the one of an earlier start in DIR, else a random one; the broker
# keeps only their SHA-256 digests.
#
# With $ACTIVEMQ_OWNER_PID set, the broker is stopped once that process is gone (tests that die
# do not leave brokers behind). Waits until the STOMP port accepts connections, then sets
# ACTIVEMQ_PID, ACTIVEMQ_STOMP_PORT, ACTIVEMQ_OPENWIRE_PORT, ACTIVEMQ_PASSWORD,
# ACTIVEMQ_PUBLISHER_PASSWORD and ACTIVEMQ_PUSH_USERS and writes them to DIR/activemq.env (mode 600).

_activemq_home=${ACTIVEMQ_HOME_DIR:-/usr/share/activemq}
_activemq_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
_activemq_start_timeout=${ACTIVEMQ_START_TIMEOUT:-90}

_activemq_port_open() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Below the kernel's ephemeral range, so that no outgoing connection holds the port.
_activemq_free_port() {
  local port _
  for _ in $(seq 1 200); do
    port=$((20000 + RANDOM % 12000))
    if [[ $port != "${1:-}" ]] && ! _activemq_port_open "$port"; then
      echo "$port"
      return 0
    fi
  done
  echo "activemq: no free port found" >&2
  return 1
}

# Alive and not a zombie.
_activemq_alive() {
  local state
  [[ -n $1 && -r /proc/$1/stat ]] || return 1
  state=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1) || return 1
  [[ -n $state && $state != Z ]]
}

# The process is the broker of DIR (guards against a recycled process id).
_activemq_owns() {
  tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | grep -qxF -- "-Dvelmor.amq.conf=$2/conf"
}

_activemq_listens() {
  local port=$1 pid=$2
  _activemq_port_open "$port" || return 1
  command -v ss >/dev/null || return 0
  ss -Hltnp "sport = :$port" 2>/dev/null | grep -q "pid=$pid,"
}

_activemq_env_value() {
  [[ -r $1/activemq.env ]] || return 0
  (. "$1/activemq.env" && eval "printf '%s' \"\${$2:-}\"")
}

_activemq_write_properties() {
  local dir=$1 stomp=$2 openwire=$3 push_users=$4
  (
    umask 077
    {
      echo "velmor.stomp.port=$stomp"
      echo "velmor.openwire.port=$openwire"
      echo "velmor.data=${dir//\\/\\\\}/data"
      echo "velmor.push.users=${push_users//\\/\\\\}"
    } >"$dir/conf/broker.properties"
  )
}

_activemq_digest() {
  printf '%s' "$1" | sha256sum | cut -d' ' -f1
}

# Every connection makes the broker create its advisory topics in the connection's name; nobody
# reads them.
_activemq_advisories="topic:ActiveMQ.Advisory.*:create"

# The fixed accounts; permissions are topic:<name>:<read|write|create>, '*' matching any text.
_activemq_write_accounts() {
  local dir=$1 password=$2 publisher=$3
  (
    umask 077
    {
      echo "user.user = $(_activemq_digest "$password"), public"
      echo "role.public = topic:VELMOR.PUBLIC:read, topic:VELMOR.PUBLIC:create, $_activemq_advisories"
      echo "user.velmor-publisher = $(_activemq_digest "$publisher"), publisher"
      echo "role.publisher = topic:VELMOR.*:write, topic:VELMOR.*:create, $_activemq_advisories"
    } >"$dir/conf/accounts.properties"
  )
}

# Debian's package leaves the broker's Shiro plugin out of its class path; the launcher also
# loads DIR/lib.
_activemq_link_plugins() {
  ln -sfn /usr/share/java/activemq-shiro.jar "$1/lib/activemq-shiro.jar"
}

_activemq_new_secret() {
  od -An -N18 -tx1 /dev/urandom | tr -d ' \n'
}

_activemq_launch() {
  local dir=$1 log_dir=$2
  java -Xms64m -Xmx256m -XX:+UseSerialGC -XX:TieredStopAtLevel=1 -Djava.awt.headless=true \
    -Djava.io.tmpdir="$dir/tmp" \
    -Dactivemq.home="$_activemq_home" -Dactivemq.base="$dir" \
    -Dactivemq.conf="$dir/conf" -Dactivemq.data="$dir/data" \
    -Dvelmor.amq.conf="$dir/conf" -Dvelmor.amq.log="$log_dir" \
    -Dlog4j.configuration="file:$_activemq_repo/stack/activemq/log4j.properties" \
    -jar "$_activemq_home/bin/activemq.jar" start "xbean:file:$_activemq_repo/stack/activemq/activemq.xml" \
    >>"$log_dir/activemq.out" 2>&1 </dev/null &
  echo $!
}

_activemq_watch_owner() {
  local dir=$1 pid=$2 owner=$3
  (
    while kill -0 "$owner" 2>/dev/null && _activemq_alive "$pid"; do sleep 1; done
    if _activemq_alive "$pid" && _activemq_owns "$pid" "$dir"; then kill -TERM "$pid" || true; fi
  ) >/dev/null 2>&1 </dev/null &
  echo $! >"$dir/activemq.watch.pid"
}

# 0 once the STOMP port of our process accepts, 1 when the process died or time ran out.
_activemq_wait_ready() {
  local pid=$1 port=$2 deadline=$((SECONDS + _activemq_start_timeout))
  while ((SECONDS < deadline)); do
    _activemq_alive "$pid" || return 1
    _activemq_listens "$port" "$pid" && return 0
    sleep 0.1
  done
  return 1
}

activemq_status() {
  local dir=${1:?usage: activemq_status DIR} pid
  [[ -r $dir/activemq.pid ]] || return 1
  dir=$(cd "$dir" && pwd)
  pid=$(<"$dir/activemq.pid")
  _activemq_alive "$pid" && _activemq_owns "$pid" "$dir"
}

activemq_start() {
  local dir=${1:?usage: activemq_start DIR [LOG_DIR] [STOMP_PORT] [OPENWIRE_PORT]}
  local log_dir=${2:-} stomp=${3:-} openwire=${4:-} password publisher push_users pid attempt fixed=0
  mkdir -p "$dir" && dir=$(cd "$dir" && pwd) || return 1
  log_dir=${log_dir:-$dir/log}
  mkdir -p "$dir/conf" "$dir/data" "$dir/tmp" "$dir/lib" "$log_dir" && log_dir=$(cd "$log_dir" && pwd) || return 1
  if activemq_status "$dir"; then
    echo "activemq: a broker already runs in $dir (pid $(<"$dir/activemq.pid"))" >&2
    return 1
  fi
  stomp=${stomp:-$(_activemq_env_value "$dir" ACTIVEMQ_STOMP_PORT)}
  openwire=${openwire:-$(_activemq_env_value "$dir" ACTIVEMQ_OPENWIRE_PORT)}
  [[ -n $stomp && -n $openwire ]] && fixed=1
  password=${VELMOR_BROKER_PASSWORD:-$(_activemq_env_value "$dir" ACTIVEMQ_PASSWORD)}
  password=${password:-$(_activemq_new_secret)}
  publisher=${VELMOR_BROKER_PUBLISHER_PASSWORD:-$(_activemq_env_value "$dir" ACTIVEMQ_PUBLISHER_PASSWORD)}
  publisher=${publisher:-$(_activemq_new_secret)}
  push_users=${VELMOR_BROKER_PUSH_USERS:-$(_activemq_env_value "$dir" ACTIVEMQ_PUSH_USERS)}
  push_users=${push_users:-$dir/push-users.properties}
  if [[ ! -e $push_users ]]; then (umask 077 && : >"$push_users") || return 1; fi
  _activemq_write_accounts "$dir" "$password" "$publisher"
  _activemq_link_plugins "$dir"

  for attempt in 1 2 3; do
    if ((!fixed)); then
      stomp=$(_activemq_free_port) && openwire=$(_activemq_free_port "$stomp") || return 1
    fi
    _activemq_write_properties "$dir" "$stomp" "$openwire" "$push_users"
    pid=$(_activemq_launch "$dir" "$log_dir")
    echo "$pid" >"$dir/activemq.pid"
    if [[ -n ${ACTIVEMQ_OWNER_PID:-} ]]; then _activemq_watch_owner "$dir" "$pid" "$ACTIVEMQ_OWNER_PID"; fi
    if _activemq_wait_ready "$pid" "$stomp"; then
      ACTIVEMQ_PID=$pid ACTIVEMQ_STOMP_PORT=$stomp ACTIVEMQ_OPENWIRE_PORT=$openwire ACTIVEMQ_PASSWORD=$password
      ACTIVEMQ_PUBLISHER_PASSWORD=$publisher ACTIVEMQ_PUSH_USERS=$push_users
      (
        umask 077
        {
          printf 'ACTIVEMQ_PID=%q\nACTIVEMQ_STOMP_PORT=%q\nACTIVEMQ_OPENWIRE_PORT=%q\nACTIVEMQ_PASSWORD=%q\n' \
            "$pid" "$stomp" "$openwire" "$password"
          printf 'ACTIVEMQ_PUBLISHER_PASSWORD=%q\nACTIVEMQ_PUSH_USERS=%q\n' "$publisher" "$push_users"
        } >"$dir/activemq.env"
      )
      return 0
    fi
    activemq_stop "$dir"
    # Another process may have taken a free port between the choice and the bind: choose again.
    ((!fixed)) || break
  done
  echo "activemq: the broker in $dir did not come up on STOMP port $stomp; see $log_dir/activemq.log and activemq.out" >&2
  return 1
}

activemq_stop() {
  local dir=${1:?usage: activemq_stop DIR} pid watcher _
  [[ -d $dir ]] || return 0
  dir=$(cd "$dir" && pwd)
  if [[ -r $dir/activemq.watch.pid ]]; then
    watcher=$(<"$dir/activemq.watch.pid")
    if _activemq_alive "$watcher"; then kill -TERM "$watcher" 2>/dev/null || true; fi
    rm -f "$dir/activemq.watch.pid"
  fi
  [[ -r $dir/activemq.pid ]] || return 0
  pid=$(<"$dir/activemq.pid")
  if _activemq_alive "$pid" && _activemq_owns "$pid" "$dir"; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 300); do
      _activemq_alive "$pid" || break
      sleep 0.1
    done
    if _activemq_alive "$pid"; then
      kill -KILL "$pid" 2>/dev/null || true
      while _activemq_alive "$pid"; do sleep 0.1; done
    fi
  fi
  wait "$pid" 2>/dev/null || true  # reaps it when this shell started it
  rm -f "$dir/activemq.pid"
  return 0
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -uo pipefail
  command=${1:-}
  shift || true
  case $command in
    start)
      activemq_start "$@" || exit 1
      # The passwords stay in DIR/activemq.env; the command prints only where to connect.
      printf 'ACTIVEMQ_PID=%s\nACTIVEMQ_STOMP_PORT=%s\nACTIVEMQ_OPENWIRE_PORT=%s\nACTIVEMQ_PUSH_USERS=%s\n' \
        "$ACTIVEMQ_PID" "$ACTIVEMQ_STOMP_PORT" "$ACTIVEMQ_OPENWIRE_PORT" "$ACTIVEMQ_PUSH_USERS"
      ;;
    stop) activemq_stop "$@" ;;
    status) activemq_status "$@" ;;
    *)
      echo "usage: $0 start DIR [LOG_DIR] [STOMP_PORT] [OPENWIRE_PORT] | stop DIR | status DIR" >&2
      exit 2
      ;;
  esac
fi
