#!/usr/bin/env bash
# CTest's pg_cluster fixture: starts (start) or stops (stop) the tests'
# PostgreSQL cluster in DIR once per test run. Without the server installed
# there is nothing to start; the tests that need it skip themselves.
set -euo pipefail
script="$(dirname "$0")/../../scripts/postgres.sh"
if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
  echo "no PostgreSQL server installed: the PostgreSQL tests skip"; exit 0
fi
# The suite's cluster is thrown away after the run: durability off (--fast).
if [ "$1" = start ]; then exec bash "$script" start "$2" --fast; fi
exec bash "$script" "$1" "$2"
