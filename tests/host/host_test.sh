#!/usr/bin/env bash
# The host program end to end: a refused login is printed and fails the run;
# a good one opens "Consulta de Rastreabilidade" and saves its picture.
set -uo pipefail
BIN=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ARVEN_SETTINGS="$work/arven.conf" QT_QPA_PLATFORM=offscreen
"$BIN/tools/arven-demo-db/arven-demo-db" "$work/plant.db" > "$work/demo.out" || { echo "demo build failed"; exit 1; }
grep '=' "$work/demo.out" > "$work/good.params"
sed 's/^PASSWORD=.*/PASSWORD=not-the-password/' "$work/good.params" > "$work/bad.params"

if "$BIN/host/arven-host" --offscreen --params "$work/bad.params" 2> "$work/bad.err"; then
  echo "FAIL: a wrong password was accepted"; exit 1
fi
grep -q 'ORA-01017' "$work/bad.err" || { echo "FAIL: the server's error was not printed:"; cat "$work/bad.err"; exit 1; }

"$BIN/host/arven-host" --offscreen --params "$work/good.params" --screenshot "$work/window.png" --dump > "$work/dump.txt" \
  || { echo "FAIL: the host did not open the window"; exit 1; }
[ -s "$work/window.png" ] || { echo "FAIL: no picture"; exit 1; }
grep -q 'Consulta de Rastreabilidade' "$work/dump.txt" || { echo "FAIL: the dump lacks the window:"; head "$work/dump.txt"; exit 1; }
echo "host: ok"
