#!/usr/bin/env bash
# scripts/postgres.sh: start makes a private cluster whose printed address
# (last line) is the stations' (TCP, TLS required, no credentials) and
# whose admin-url is the owner's socket inside DIR; passwords are SCRAM, a
# login connects over TLS with its own password and not with another, plain
# TCP and the owner over TCP are refused, the key is the owner's alone and
# durability is on without --fast; a second start reuses the running cluster
# and prints the same address; stop shuts it down. Skipped (77) when the
# server is not installed.
set -uo pipefail
script="$(dirname "$0")/../../scripts/postgres.sh"
if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1 && ! command -v initdb >/dev/null 2>&1; then
  echo "SKIP: the PostgreSQL server binaries are not installed (Debian package postgresql)"; exit 77
fi
dir=$(mktemp -d)
trap 'bash "$script" stop "$dir" >/dev/null 2>&1; rm -rf "$dir"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

url=$(bash "$script" start "$dir" | tail -n 1)
[[ "$url" =~ ^postgresql://127\.0\.0\.1:[0-9]+/arven\?sslmode=require$ ]] || { echo "FAIL: the last line is not the stations' TLS address: '$url'"; exit 1; }
admin=$(bash "$script" admin-url "$dir")
grep -qF "host=$dir/socket" <<<"$admin" || fail "the owner's address does not name the socket inside DIR: $admin"
ls "$dir"/socket/.s.PGSQL.* >/dev/null 2>&1 || fail "no socket inside $dir/socket"
[ "$(stat -c %a "$dir/socket")" = 700 ] || fail "the socket's folder is open to others"
[ "$(stat -c %a "$dir/server.key")" = 600 ] || fail "the TLS key is readable by others"

settings=$(psql "$admin" -Atqc "SELECT current_setting('password_encryption') || ' ' || current_setting('ssl') || ' ' || current_setting('fsync') || ' ' || current_setting('full_page_writes')" 2>&1)
[ "$settings" = "scram-sha-256 on on on" ] || fail "password_encryption, ssl, fsync, full_page_writes: '$settings'"
# A clear password here, so that the server's own hashing is what is seen.
psql "$admin" -qc "CREATE ROLE \"SCRIPT_LOGIN\" LOGIN PASSWORD 'login-pass-7'" >/dev/null || fail "the owner cannot make a role"
got=$(PGPASSWORD=login-pass-7 psql "$url" -U SCRIPT_LOGIN -Atqc "SELECT current_database() || ':' || ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()" 2>&1)
[ "$got" = "arven:true" ] || fail "a login over TLS on $url gave '$got'"
stored=$(psql "$admin" -Atqc "SELECT left(rolpassword, 14) FROM pg_authid WHERE rolname = 'SCRIPT_LOGIN'")
[ "$stored" = 'SCRAM-SHA-256$' ] || fail "the password is not stored as SCRAM: '$stored'"
if PGPASSWORD=wrong-pass-7 psql "$url" -U SCRIPT_LOGIN -Atqc "SELECT 1" >/dev/null 2>&1; then fail "a wrong password was accepted"; fi
if PGPASSWORD=login-pass-7 psql "${url/require/disable}" -U SCRIPT_LOGIN -Atqc "SELECT 1" >/dev/null 2>&1; then fail "TCP without TLS was accepted"; fi
if PGPASSWORD= psql "$url" -U postgres -w -Atqc "SELECT 1" >/dev/null 2>&1; then fail "the owner came in over TCP without a password"; fi

again=$(bash "$script" start "$dir" | tail -n 1)
[ "$again" = "$url" ] || fail "a second start printed '$again', not '$url'"
[ "$(bash "$script" url "$dir")" = "$url" ] || fail "url does not print the start's address"

bash "$script" stop "$dir" || fail "stop failed"
if psql "$admin" -Atqc "SELECT 1" >/dev/null 2>&1; then fail "the cluster still answers after stop"; fi
exit $status
