#!/bin/bash
# Two `kqtool peer run` processes on localhost: NAME.server listens, then
# NAME.client connects. In both scripts PORT becomes a free port, FRAMING
# the framing given and WORKDIR the work folder (the sides run in its
# "server" and "client" folders). Each output must equal NAME.server.out /
# NAME.client.out (NAME.SIDE.answers script the boxes, NAME.SIDE.flags holds
# more options of `peer run`, such as --facts; NAME.SIDE.setup is a `kqtool
# shell` script run in the side's folder first, for settings kept in
# "screen.cfg"). No path listed in NAME.absent (WORKDIR as above) may exist
# afterwards. On a difference the outputs are kept in WORK.
# Usage: pair.sh KQTOOL DATA WORK SRCDIR NAME FRAMING
set -u
kqtool=$1 data=$2 work=$3 src=$4 name=$5 framing=$6
rm -rf "$work" && mkdir -p "$work/server" "$work/client"
for side in server client; do
  cp "$data"/* "$work/$side/" 2>/dev/null
  rm -f "$work/$side"/*-wal "$work/$side"/*-shm "$work/$side"/*-journal
  if [ -f "$src/$name.$side.setup" ]; then
    (cd "$work/$side" && "$kqtool" shell "$src/$name.$side.setup" >/dev/null) || exit 1
  fi
done
absent=()
if [ -f "$src/$name.absent" ]; then
  while read -r path; do
    [ -n "$path" ] && absent+=("${path//WORKDIR/$work}")
  done <"$src/$name.absent"
  rm -f "${absent[@]}"
fi

listening() {  # the port in LISTEN state (0A) in /proc/net/tcp
  local hex
  hex=$(printf '%04X' "$1")
  awk -v p=":$hex" '$2 ~ p"$" && $4 == "0A" { f = 1 } END { exit !f }' /proc/net/tcp
}
in_use() {  # the port held by a socket in any state
  local hex
  hex=$(printf '%04X' "$1")
  cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | awk -v p=":$hex" '$2 ~ p"$" { f = 1 } END { exit !f }'
}

# Ports below the range the system gives out to connections, so that no
# connection of another program can hold the one picked.
read -r ephemeral _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || ephemeral=60000
span=$((ephemeral > 21000 ? ephemeral - 20000 : 40000))
for try in 1 2 3 4 5; do
  port=$((20000 + (RANDOM * 7 + $$) % span))
  in_use "$port" && continue
  for side in server client; do
    sed -e "s/PORT/$port/g" -e "s/FRAMING/$framing/g" -e "s|WORKDIR|$work|g" \
      "$src/$name.$side" >"$work/$side/script"
    answers=()
    [ -f "$src/$name.$side.answers" ] && answers=(--answers "$src/$name.$side.answers")
    [ -f "$src/$name.$side.flags" ] && answers+=($(cat "$src/$name.$side.flags"))
    eval "${side}_args=(\"\${answers[@]}\")"
  done
  (cd "$work/server" && exec timeout 60 "$kqtool" peer run script "${server_args[@]}" >out 2>err) &
  spid=$!
  # Until the server listens, or has ended (its own timeout bounds it).
  until listening "$port"; do
    kill -0 "$spid" 2>/dev/null || break
    sleep 0.05
  done
  if ! listening "$port"; then
    wait "$spid"
    continue  # the port was taken meanwhile
  fi
  (cd "$work/client" && timeout 60 "$kqtool" peer run script "${client_args[@]}" >out 2>err)
  wait "$spid"
  status=0
  for side in server client; do
    sed -e "s/$port/PORT/g" -e "s|$work|WORKDIR|g" "$work/$side/out" >"$work/$side/actual"
    if ! cmp -s "$work/$side/actual" "$src/$name.$side.out"; then
      echo "--- $side ($framing) differs: $work/$side/actual"
      diff "$src/$name.$side.out" "$work/$side/actual"
      cat "$work/$side/err"
      status=1
    fi
  done
  for path in "${absent[@]}"; do
    if [ -e "$path" ]; then
      echo "--- made from the remote side: $path"
      status=1
    fi
  done
  exit $status
done
echo "no free port"
exit 1
