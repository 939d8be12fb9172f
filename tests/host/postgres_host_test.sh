#!/usr/bin/env bash
# The product on a PostgreSQL server, end to end: arven-demo-db builds the
# same seeded plant in a file and on the tests' cluster; the host opens both
# through their connection texts, and the lot list and a lot's detail window
# show the same rows on either. Skipped (77) without the server installed.
set -uo pipefail
BIN=$1
SRC=$2
if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
  echo "SKIP: the PostgreSQL server is not installed (Debian package postgresql)"; exit 77
fi
work=$(mktemp -d)
cluster="$BIN/test-postgres"
base=$(bash "$SRC/scripts/postgres.sh" start "$cluster" | tail -n 1) || { echo "FAIL: no cluster"; exit 1; }
db="host_$$"
admin=${base/\/arven\?//postgres?}
address=${base/\/arven\?//$db?}
trap 'psql "$admin" -qc "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1; rm -rf "$work"' EXIT
psql "$admin" -qc "CREATE DATABASE $db" || { echo "FAIL: cannot create $db"; exit 1; }
export ARVEN_SETTINGS="$work/arven.conf" QT_QPA_PLATFORM=offscreen

for engine in file server; do
  target="$work/plant.db"; [ $engine = server ] && target=$address
  "$BIN/tools/arven-demo-db/arven-demo-db" "$target" --seed 11 > "$work/demo.$engine" || { echo "FAIL: demo build on the $engine"; cat "$work/demo.$engine"; exit 1; }
  grep '=' "$work/demo.$engine" > "$work/params.$engine"
  grep -q "^SERVER NAME=$target\$" "$work/params.$engine" || { echo "FAIL: the connection text does not name $target"; exit 1; }
  "$BIN/host/arven-host" --offscreen --params "$work/params.$engine" --dump > "$work/list.$engine" 2>/dev/null \
    || { echo "FAIL: the host did not open the lot list on the $engine"; exit 1; }
  "$BIN/host/arven-host" --offscreen --params "$work/params.$engine" --dump-detail 2 > "$work/detail.$engine" 2>/dev/null \
    || { echo "FAIL: the host did not open the detail window on the $engine"; exit 1; }
done
grep -q '| 1 |' "$work/list.server" || { echo "FAIL: the lot list on the server is empty"; head -60 "$work/list.server"; exit 1; }
diff "$work/list.file" "$work/list.server" > "$work/list.diff" || { echo "FAIL: the lot list differs:"; cat "$work/list.diff"; exit 1; }
diff "$work/detail.file" "$work/detail.server" > "$work/detail.diff" || { echo "FAIL: the detail window differs:"; cat "$work/detail.diff"; exit 1; }
echo "host on PostgreSQL: ok"
