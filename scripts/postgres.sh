#!/usr/bin/env bash
# A private PostgreSQL cluster for tests and for trying the product on a
# server. `postgres.sh start DIR [--fast]` makes (first time) and starts a
# cluster in DIR, listening on a free port of 127.0.0.1 and on a socket
# inside DIR, and prints on its last line the address stations use: TCP,
# TLS required, no credentials (each operator connects with their own
# login). `postgres.sh stop DIR` stops it; `postgres.sh url DIR` prints the
# stations' address again; `postgres.sh admin-url DIR` prints the cluster
# owner's address (the socket, user postgres), through which a plant is
# created and its logins administered.
#
# Who may connect (pg_hba.conf, written at every start):
#   the cluster owner "postgres"   trust, on the private socket only (DIR is
#                                  the owner's, the socket mode 0700)
#   every other role               scram-sha-256, on the socket and over TCP
#                                  with TLS (hostssl); plain TCP is refused
# Passwords are stored as SCRAM-SHA-256. TLS uses a self-signed certificate
# generated into DIR (server.crt, server.key mode 0600). Durability is on;
# `--fast`, for the test suite's throw-away clusters only, turns fsync,
# full page writes and synchronous commit off.
#
# The server refuses to run as root, so when called as root the cluster
# belongs to the unprivileged "postgres" user the Debian package creates.
set -euo pipefail

usage() { echo "usage: $0 start DIR [--fast] | stop DIR | url DIR | admin-url DIR" >&2; exit 2; }
[ $# -ge 2 ] && [ $# -le 3 ] || usage
action=$1
dir=$2
fast=0
if [ $# -eq 3 ]; then
  [ "$action" = start ] && [ "$3" = --fast ] || usage
  fast=1
fi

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

address() { echo "postgresql://127.0.0.1:$(cat "$dir/port")/arven?sslmode=require"; }
admin_address() { echo "postgresql://postgres@/arven?host=$dir/socket&port=$(cat "$dir/port")"; }

# The certificate the server presents (self-signed, for 127.0.0.1 and
# localhost); its key readable by the cluster's owner only.
make_certificate() {
  [ -f "$dir/server.crt" ] && [ -f "$dir/server.key" ] && return
  command -v openssl >/dev/null 2>&1 || { echo "postgres.sh: openssl is not installed (scripts/deps.sh)" >&2; exit 3; }
  ( umask 077
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=localhost" \
      -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
      -keyout "$dir/server.key" -out "$dir/server.crt" >"$dir/openssl.log" 2>&1 ) \
    || { cat "$dir/openssl.log" >&2; exit 1; }
  chmod 0600 "$dir/server.key"
  chmod 0644 "$dir/server.crt"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir/server.key" "$dir/server.crt"; fi
}

write_hba() {
  as_owner tee "$dir/data/pg_hba.conf" >/dev/null <<'HBA'
# TYPE   DATABASE  USER      ADDRESS         METHOD
local    all       postgres                  trust
local    all       all                       scram-sha-256
hostssl  all       all       127.0.0.1/32    scram-sha-256
hostssl  all       all       ::1/128         scram-sha-256
HBA
}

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
  as_owner chmod 0700 "$dir/socket"
  make_certificate
  write_hba
  if as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
    address
    exit 0
  fi
  port=$(free_port)
  echo "$port" >"$dir/port"
  durability="-c fsync=on -c full_page_writes=on -c synchronous_commit=on"
  if [ "$fast" -eq 1 ]; then durability="-c fsync=off -c full_page_writes=off -c synchronous_commit=off"; fi
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/data/server.log" -w -t 60 9>&- \
    -o "-p $port -k $dir/socket -c unix_socket_permissions=0700 -c listen_addresses=127.0.0.1 -c password_encryption=scram-sha-256 -c ssl=on -c ssl_cert_file=$dir/server.crt -c ssl_key_file=$dir/server.key $durability -c max_connections=40 -c shared_buffers=32MB" \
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
url|admin-url)
  dir=$(cd "$dir" && pwd)
  [ -f "$dir/port" ] || { echo "postgres.sh: no cluster in $dir" >&2; exit 1; }
  if [ "$action" = url ]; then address; else admin_address; fi
  ;;
*)
  usage
  ;;
esac
