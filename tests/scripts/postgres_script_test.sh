#!/usr/bin/env bash
# scripts/postgres.sh: start makes a private cluster whose printed address
# (last line) takes connections; a second start reuses the running cluster
# and prints the same address; the cluster listens on a socket inside DIR
# only; stop shuts it down. Skipped (77) when the server is not installed.
set -uo pipefail
script="$(dirname "$0")/../../scripts/postgres.sh"
if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1 && ! command -v initdb >/dev/null 2>&1; then
  echo "SKIP: the PostgreSQL server binaries are not installed (Debian package postgresql)"; exit 77
fi
dir=$(mktemp -d)
trap 'bash "$script" stop "$dir" >/dev/null 2>&1; rm -rf "$dir"' EXIT
status=0

url=$(bash "$script" start "$dir" | tail -n 1)
case "$url" in
  postgresql://*) ;;
  *) echo "FAIL: the last line is not a postgresql:// address: '$url'"; exit 1 ;;
esac
grep -qF "host=$dir/socket" <<<"$url" || { echo "FAIL: the address does not name the socket inside DIR: $url"; status=1; }
ls "$dir"/socket/.s.PGSQL.* >/dev/null 2>&1 || { echo "FAIL: no socket inside $dir/socket"; status=1; }
got=$(psql "$url" -Atqc "SELECT current_database() || ':' || (1 + 1)" 2>&1)
[ "$got" = "arven:2" ] || { echo "FAIL: a query on $url gave '$got'"; status=1; }

again=$(bash "$script" start "$dir" | tail -n 1)
[ "$again" = "$url" ] || { echo "FAIL: a second start printed '$again', not '$url'"; status=1; }

bash "$script" stop "$dir" || { echo "FAIL: stop failed"; status=1; }
if psql "$url" -Atqc "SELECT 1" >/dev/null 2>&1; then echo "FAIL: the cluster still answers after stop"; status=1; fi
exit $status
