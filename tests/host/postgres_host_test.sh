#!/usr/bin/env bash
# The product on a PostgreSQL server, end to end: arven-demo-db builds the
# same seeded plant in a file and on the tests' cluster; the host opens both
# through their connection texts, and the lot list and a lot's detail window
# show the same rows on either. Skipped (77) without the server installed.
set -uo pipefail
BIN=$1
work=$(mktemp -d)
source "$(dirname "$0")/demo_plant.sh"
trap 'demo_plant_drop; rm -rf "$work"' EXIT
export ARVEN_SETTINGS="$work/arven.conf" QT_QPA_PLATFORM=offscreen

for engine in file server; do
  mkdir -p "$work/$engine"
  if [ $engine = server ]; then export ARVEN_TEST_ENGINE=postgres; else unset ARVEN_TEST_ENGINE; fi
  demo_plant "$work/$engine" "$BIN" --seed 11
  grep -q "^SERVER NAME=$STATION_DB\$" "$work/$engine/demo.params" || { echo "FAIL: the connection text does not name $STATION_DB"; exit 1; }
  "$BIN/host/arven-host" --offscreen --params "$work/$engine/demo.params" --dump > "$work/list.$engine" 2>/dev/null \
    || { echo "FAIL: the host did not open the lot list on the $engine"; exit 1; }
  "$BIN/host/arven-host" --offscreen --params "$work/$engine/demo.params" --dump-detail 2 > "$work/detail.$engine" 2>/dev/null \
    || { echo "FAIL: the host did not open the detail window on the $engine"; exit 1; }
done
grep -q '| 1 |' "$work/list.server" || { echo "FAIL: the lot list on the server is empty"; head -60 "$work/list.server"; exit 1; }
diff "$work/list.file" "$work/list.server" > "$work/list.diff" || { echo "FAIL: the lot list differs:"; cat "$work/list.diff"; exit 1; }
diff "$work/detail.file" "$work/detail.server" > "$work/detail.diff" || { echo "FAIL: the detail window differs:"; cat "$work/detail.diff"; exit 1; }
echo "host on PostgreSQL: ok"
