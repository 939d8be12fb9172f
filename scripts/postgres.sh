#!/usr/bin/env bash
# A private PostgreSQL cluster for tests and for trying the product on a
# server: `postgres.sh start DIR` makes (first time) and starts a cluster in
# DIR, listening on a free local port and on a socket inside DIR only, and
# prints on its last line the postgresql:// address of its database "arven";
# `postgres.sh stop DIR` stops it. `postgres.sh url DIR` prints the address of
# a running cluster.
#
# The server refuses to run as root, so when called as root the cluster
# belongs to the unprivileged "postgres" user the Debian package creates.
# Only local connections are accepted (trust on the socket and on 127.0.0.1),
# so the address holds no password.
set -euo pipefail

usage() { echo "usage: $0 start|stop|url DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
dir=$2

find_bin() {
  local b
  if command -v pg_config >/dev/null 2>&1; then
    b=$(pg_config --bindir 2>/dev/null || true)
    if [ -x "$b/initdb" ]; then echo "$b"; return; fi
  fi
  for b in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$b/initdb" ]; then echo "$b"; return; fi
  done
  echo "postgres.sh: the PostgreSQL server binaries (initdb, pg_ctl) are not installed (Debian package postgresql)" >&2
  exit 3
}

# Runs a command as the cluster's owner.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

free_port() {
  local p
  for _ in $(seq 1 200); do
    p=$(( 20000 + RANDOM % 20000 ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return; fi
  done
  echo "postgres.sh: no free port found" >&2
  exit 1
}

address() { echo "postgresql://postgres@/arven?host=$dir/socket&port=$(cat "$dir/port")"; }

case "$action" in
start)
  bin=$(find_bin)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  # Several test programs may start the same cluster at once: one at a time.
  exec 9>"$dir/.start.lock"
  flock 9
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || { echo "postgres.sh: no 'postgres' user to own the cluster" >&2; exit 1; }
    chown postgres: "$dir"
    # The owner must reach DIR through its parents.
    p=$dir
    while [ "$p" != "/" ]; do p=$(dirname "$p"); chmod o+x "$p" 2>/dev/null || true; done
  fi
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
  fi
  as_owner mkdir -p "$dir/socket"
  if as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
    address
    exit 0
  fi
  port=$(free_port)
  echo "$port" >"$dir/port"
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/data/server.log" -w -t 60 9>&- \
    -o "-p $port -k $dir/socket -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=40 -c shared_buffers=32MB" \
    start >/dev/null || { cat "$dir/data/server.log" >&2; exit 1; }
  if ! as_owner "$bin/psql" -h "$dir/socket" -p "$port" -U postgres -d postgres -Atqc "SELECT 1 FROM pg_database WHERE datname = 'arven'" | grep -q 1; then
    as_owner "$bin/createdb" -h "$dir/socket" -p "$port" -U postgres arven
  fi
  address
  ;;
stop)
  bin=$(find_bin)
  [ -d "$dir/data" ] || exit 0
  dir=$(cd "$dir" && pwd)
  if as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
  fi
  ;;
url)
  dir=$(cd "$dir" && pwd)
  [ -f "$dir/port" ] || { echo "postgres.sh: no cluster in $dir" >&2; exit 1; }
  address
  ;;
*)
  usage
  ;;
esac
