# Sourced by the host tests: builds the fresh demo plant a test works on, a
# file in the test's folder or, with ARVEN_TEST_ENGINE=postgres, a new
# database on the tests' PostgreSQL cluster (exit 77, a skip, when the server
# is not installed). Sets DB (the file or the owner's address) and
# STATION_DB (the address stations are given), and writes
# demo.out and demo.params into the folder; demo_plant_drop removes the
# server database again (call it from the test's exit trap). The logins get
# the tests' passwords (tests/support/test_logins.h), not a demo's random
# ones: on the server a login is a role of the whole cluster, shared by every
# plant the tests make on it at once.
demo_plant() {
  local work=$1 bin=$2
  shift 2
  if [ "${ARVEN_TEST_ENGINE:-}" = postgres ]; then
    if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
      echo "SKIP: the PostgreSQL server is not installed (Debian package postgresql)"; exit 77
    fi
    local base
    # The plant is made as the cluster's owner (its socket address); stations
    # then log in as their own roles.
    local script
    script="$(dirname "${BASH_SOURCE[0]}")/../../scripts/postgres.sh"
    bash "$script" start "$bin/test-postgres" --fast >/dev/null && base=$(bash "$script" admin-url "$bin/test-postgres") \
      || { echo "FAIL: the tests' PostgreSQL cluster did not start"; exit 1; }
    DEMO_NAME="demo_$$"
    DEMO_ADMIN=${base/\/arven\?//postgres?}
    DB=${base/\/arven\?//$DEMO_NAME?}
    psql "$DEMO_ADMIN" -qc "CREATE DATABASE $DEMO_NAME" || { echo "FAIL: cannot create $DEMO_NAME"; exit 1; }
  else
    DB="$work/plant.db"
  fi
  (umask 077; sed -nE '/kTestLogins\[\]/,/^\};/s/^[[:space:]]*\{"([A-Z_]+)", "([^"]+)"\},?$/\1=\2/p' \
     "$(dirname "${BASH_SOURCE[0]}")/../support/test_logins.h" > "$work/test-logins")
  [ -s "$work/test-logins" ] || { echo "FAIL: no test logins in tests/support/test_logins.h"; exit 1; }
  "$bin/tools/arven-demo-db/arven-demo-db" "$DB" --passwords "$work/test-logins" "$@" > "$work/demo.out" || { echo "FAIL: demo build"; cat "$work/demo.out"; exit 1; }
  grep '=' "$work/demo.out" > "$work/demo.params"
  # What a station is given: the address without the owner's user.
  local owner='//postgres@/'
  STATION_DB=${DB/"$owner"/\/\/\/}
}

demo_plant_drop() {
  [ -n "${DEMO_NAME:-}" ] || return 0
  psql "$DEMO_ADMIN" -qc "DROP DATABASE IF EXISTS $DEMO_NAME WITH (FORCE)" >/dev/null 2>&1
}

# Reads the plant through arven-sql (one dialect for both engines), without
# the header line.
q() { "$BIN/tools/arven-sql/arven-sql" "$DB" -e "$1" | tail -n +2; }

# The embedded file's own check; the server keeps its pages itself.
sound() { [ "${DEMO_NAME:-}" ] || [ "$(sqlite3 -cmd ".timeout 5000" "$DB" 'PRAGMA integrity_check')" = ok ]; }
