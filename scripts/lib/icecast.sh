#!/usr/bin/env bash
# The stack's live stream: Icecast 2 on a loopback port, fed by ezstream with generated MP3
# programmes (a spoken station ident from espeak-ng and tones from sox, encoded by lame) that
# loop forever on the mount /live.mp3.
#
# Source it for the functions:
#   icecast_start DIR [PORT]   sets ICECAST_PORT ICECAST_PID EZSTREAM_PID STREAM_URL VOICE_SAMPLE
#   icecast_stop DIR
#   icecast_status DIR
# DIR gets icecast.xml, ezstream.xml, programmes/, log/ and the pid files.

_icecast_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
_icecast_repo=$(cd "$_icecast_lib/../.." && pwd)
# shellcheck source=stackutil.sh
source "$_icecast_lib/stackutil.sh"

ICECAST_BIN=${ICECAST_BIN:-/usr/bin/icecast2}
EZSTREAM_BIN=${EZSTREAM_BIN:-/usr/bin/ezstream}
ICECAST_MOUNT=/live.mp3

# One MP3 from a WAV, all at the same rate and channel count so that the loop streams cleanly.
_icecast_encode() {
  local wav=$1 mp3=$2
  sox -q "$wav" -r 44100 -c 2 "$wav.norm.wav" && lame --quiet -b 128 "$wav.norm.wav" "$mp3" && rm -f "$wav.norm.wav"
}

# The demo programmes: the ident, a chord of tones and a gentle sweep.
icecast_make_programmes() {
  local dir=$1
  mkdir -p "$dir"
  [[ -s $dir/playlist.m3u ]] && return 0
  espeak-ng -v cmn -s 140 -w "$dir/ident.wav" "这里是Velmor社交电台，欢迎收听。Velmor FM, your social radio." || return 1
  sox -q -n -r 44100 -c 2 "$dir/tones.wav" synth 6 sine 440 sine 554 sine 659 fade 0.3 6 0.5 gain -6 || return 1
  sox -q -n -r 44100 -c 2 "$dir/sweep.wav" synth 6 sine 300-900 fade 0.3 6 0.5 gain -8 || return 1
  local name
  for name in ident tones sweep; do
    _icecast_encode "$dir/$name.wav" "$dir/$name.mp3" || return 1
    rm -f "$dir/$name.wav"
  done
  printf '%s\n' "$dir/ident.mp3" "$dir/tones.mp3" "$dir/ident.mp3" "$dir/sweep.mp3" >"$dir/playlist.m3u"
}

_icecast_write_config() {
  local dir=$1 port=$2 source_pw=$3 admin_pw=$4 owner="" logdir=$1/log
  # Icecast refuses to run as root; it drops to nobody right after reading its configuration
  # and then needs a log folder that nobody can reach, which DIR (e.g. a private temporary
  # folder) may not be.
  if [[ $(id -u) -eq 0 ]]; then
    owner="<changeowner><user>nobody</user><group>nogroup</group></changeowner>"
    logdir=$(mktemp -d /tmp/velmor-icecast-log.XXXXXX)
    chown nobody:nogroup "$logdir"
    echo "$logdir" >"$dir/icecast.logdir"
  fi
  cat >"$dir/icecast.xml" <<XML
<icecast>
  <location>loopback</location>
  <admin>velmor@localhost</admin>
  <limits><clients>50</clients><sources>2</sources><queue-size>524288</queue-size>
    <client-timeout>30</client-timeout><header-timeout>15</header-timeout>
    <source-timeout>10</source-timeout><burst-size>65535</burst-size></limits>
  <authentication><source-password>$source_pw</source-password><relay-password>$source_pw</relay-password>
    <admin-user>admin</admin-user><admin-password>$admin_pw</admin-password></authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>$port</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <fileserve>1</fileserve>
  <paths><basedir>/usr/share/icecast2</basedir><logdir>$logdir</logdir>
    <webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot></paths>
  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>2</loglevel></logging>
  <security><chroot>0</chroot>$owner</security>
</icecast>
XML
  chmod 644 "$dir/icecast.xml"
  cat >"$dir/ezstream.xml" <<XML
<ezstream>
  <servers><server><name>local</name><protocol>HTTP</protocol><hostname>127.0.0.1</hostname>
    <port>$port</port><user>source</user><password>$source_pw</password></server></servers>
  <streams><stream><mountpoint>$ICECAST_MOUNT</mountpoint><format>MP3</format><server>local</server>
    <public>No</public><stream_name>Velmor FM</stream_name><stream_genre>Demo</stream_genre>
    <stream_bitrate>128</stream_bitrate></stream></streams>
  <intakes><intake><type>playlist</type><filename>$dir/programmes/playlist.m3u</filename>
    <stream_once>No</stream_once></intake></intakes>
</ezstream>
XML
  chmod 600 "$dir/ezstream.xml"
}

# The mount answers once ezstream feeds it; a live stream never ends, so curl stops on time.
_icecast_mount_ready() {
  local code
  code=$(curl -s -o /dev/null --max-time 1 -w '%{http_code}' "http://127.0.0.1:$1$ICECAST_MOUNT" 2>/dev/null) || true
  [[ $code == 2* ]]
}

icecast_status() {
  local dir=$1 pid
  pid=$(cat "$dir/icecast.pid" 2>/dev/null) || return 1
  stack_alive "$pid" && stack_runs "$pid" "$ICECAST_BIN"
}

icecast_start() {
  local dir=$1 port=${2:-}
  mkdir -p "$dir/log"
  dir=$(cd "$dir" && pwd)
  if icecast_status "$dir"; then
    echo "icecast: already running from $dir" >&2
    return 1
  fi
  [[ -n $port ]] || port=$(stack_free_port) || return 1
  icecast_make_programmes "$dir/programmes" || { echo "icecast: cannot make the programmes" >&2; return 1; }
  _icecast_write_config "$dir" "$port" "$(stack_random_secret)" "$(stack_random_secret)"

  "$ICECAST_BIN" -c "$dir/icecast.xml" >"$dir/log/icecast.out" 2>&1 </dev/null &
  ICECAST_PID=$!
  echo "$ICECAST_PID" >"$dir/icecast.pid"
  if ! stack_wait_for 20 stack_port_open "$port"; then
    echo "icecast: did not start (see $dir/log and $(cat "$dir/icecast.logdir" 2>/dev/null))" >&2
    icecast_stop "$dir"
    return 1
  fi
  "$EZSTREAM_BIN" -c "$dir/ezstream.xml" >"$dir/log/ezstream.log" 2>&1 </dev/null &
  EZSTREAM_PID=$!
  echo "$EZSTREAM_PID" >"$dir/ezstream.pid"
  if ! stack_wait_for 20 _icecast_mount_ready "$port"; then
    echo "icecast: the stream did not come up (see $dir/log)" >&2
    icecast_stop "$dir"
    return 1
  fi
  ICECAST_PORT=$port
  STREAM_URL="http://127.0.0.1:$port$ICECAST_MOUNT"
  VOICE_SAMPLE="$dir/programmes/ident.mp3"
  echo "$port" >"$dir/icecast.port"
}

icecast_stop() {
  local dir=$1 pid
  pid=$(cat "$dir/ezstream.pid" 2>/dev/null) && stack_runs "$pid" "$EZSTREAM_BIN" && stack_stop_pid "$pid"
  pid=$(cat "$dir/icecast.pid" 2>/dev/null) && stack_runs "$pid" "$ICECAST_BIN" && stack_stop_pid "$pid"
  rm -f "$dir/ezstream.pid" "$dir/icecast.pid"
  local logdir
  if logdir=$(cat "$dir/icecast.logdir" 2>/dev/null) && [[ $logdir == /tmp/velmor-icecast-log.* ]]; then
    cp -f "$logdir"/*.log "$dir/log/" 2>/dev/null || true
    rm -rf "$logdir" "$dir/icecast.logdir"
  fi
  return 0
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -euo pipefail
  cmd=${1:?usage: icecast.sh start|stop|status DIR [PORT]}
  shift
  case $cmd in
    start) icecast_start "$@" && echo "STREAM_URL=$STREAM_URL" ;;
    stop) icecast_stop "$@" ;;
    status) icecast_status "$@" ;;
    *) echo "usage: icecast.sh start|stop|status DIR [PORT]" >&2; exit 2 ;;
  esac
fi
