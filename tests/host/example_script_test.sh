#!/usr/bin/env bash
# A documented example script runs against a fresh demo plant and ends
# well; its output holds the given texts (by default, for example.script,
# the day reorganised and undone). With ARVEN_TEST_ENGINE=postgres the plant
# is on the tests' PostgreSQL cluster.
# Usage: example_script_test.sh BIN SCRIPT [TEXT...]
set -uo pipefail
BIN=$1
SCRIPT=$2
shift 2
work=$(mktemp -d)
source "$(dirname "$0")/demo_plant.sh"
trap 'demo_plant_drop; rm -rf "$work"' EXIT
export ARVEN_SETTINGS="$work/arven.conf" QT_QPA_PLATFORM=offscreen
demo_plant "$work" "$BIN"

if ! "$BIN/host/arven-host" --offscreen --params "$work/demo.params" --script "$SCRIPT" > "$work/out.txt" 2> "$work/err.txt"; then
  echo "FAIL: the example script stopped:"; cat "$work/err.txt"; exit 1
fi
if [ $# -eq 0 ]; then
  set -- 'Sequência organizada com sucesso!" => OK' 'Reorganização desfeita com Sucesso!" => OK' \
         'grdHistorico: GridView' 'DTVGta: GridView'
fi
for text in "$@"; do
  grep -qF "$text" "$work/out.txt" || { echo "FAIL: the output lacks: $text"; cat "$work/out.txt"; exit 1; }
done
if grep -q "$(grep '^PASSWORD=' "$work/demo.params" | cut -d= -f2-)" "$work/out.txt" "$work/err.txt"; then
  echo "FAIL: the login password was printed"; exit 1
fi
echo "example script: ok"
