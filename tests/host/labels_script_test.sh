#!/usr/bin/env bash
# The documented labels script runs against a fresh demo plant in a scratch
# folder, with LPT1 sent to a file: the labels of three animals (six pieces
# each, in the grid's order) and the one reprinted reach it, and the marks
# of the first print and of the second copy are shown.
# LPT1 opens anew (and truncates) for every label, as a printer device does,
# so the settings line points it at a named pipe whose reader collects every
# label into labels.prn. With ARVEN_TEST_ENGINE=postgres the plant is on the
# tests' PostgreSQL cluster.
set -uo pipefail
BIN=$1
SCRIPT=$(realpath "$2")
work=$(mktemp -d)
reader=
cleanup() {
  exec 3>&- 2>/dev/null
  [ -n "$reader" ] && kill "$reader" 2>/dev/null
  demo_plant_drop
  rm -rf "$work"
}
source "$(dirname "$0")/demo_plant.sh"
trap cleanup EXIT
export ARVEN_SETTINGS="$work/arven.conf" QT_QPA_PLATFORM=offscreen
demo_plant "$work" "$BIN"
grep -q '^role_password=' "$work/arven.conf" || { echo "FAIL: the demo build stored no role password"; exit 1; }
echo "port.LPT1=$work/lpt1" >> "$work/arven.conf"

mkfifo "$work/lpt1" || exit 1
# Held open for writing too, so the reader never sees an end between two
# labels; the reader itself must not inherit it.
exec 3<>"$work/lpt1"
cat "$work/lpt1" > "$work/labels.prn" 3>&- &
reader=$!

cd "$work" || exit 1
if ! "$BIN/host/arven-host" --offscreen --params "$work/demo.params" --script "$SCRIPT" > "$work/out.txt" 2> "$work/err.txt"; then
  echo "FAIL: the labels script stopped:"; cat "$work/err.txt"; cat "$work/out.txt"; exit 1
fi
exec 3>&-
wait "$reader"
reader=

for text in 'lblPagina: QLabel "Etiqueta 1 de 18 (203 dpi)"' 'lblPagina: QLabel "Etiqueta 2 de 18 (203 dpi)"'; do
  grep -qF "$text" "$work/out.txt" || { echo "FAIL: the output lacks: $text"; cat "$work/out.txt"; exit 1; }
done
# The marks, as the script's queries print them: printed once, then the
# second copy of 74 with its user, destinations and time; 76 never ticked.
for row in $'73\t0073/73\t1\t1\t1\t' $'74\t0074/74\t1\t1\tSUPERVISOR\t1\t1\tyes' \
           $'73\t0073/73\t1\t\t\t\t\tno' $'76\t0076/76\t0\t\t\t\t\tno'; do
  grep -qxF "$row" "$work/out.txt" || { echo "FAIL: the output lacks the row: $row"; cat "$work/out.txt"; exit 1; }
done
# The preview sent nothing: 18 labels of the first print, then the reprint.
badges=$(grep -ao '\^BCN,70,Y,N,N\^FD[^^]*' "$work/labels.prn" | sed 's/.*\^FD//' | uniq -c | awk '{print $2 "x" $1}' | tr '\n' ' ')
[ "$badges" = "0073/73x6 0074/74x6 0075/75x6 0074/74x1 " ] || { echo "FAIL: labels.prn holds the badges: $badges"; exit 1; }
[ "$(grep -c '^\^XA' "$work/labels.prn")" -eq 19 ] || { echo "FAIL: labels.prn holds $(grep -c '^\^XA' "$work/labels.prn") labels"; exit 1; }
[ "$(grep -c '^\^XZ' "$work/labels.prn")" -eq 19 ] || { echo "FAIL: labels.prn holds unfinished labels"; exit 1; }
# The reprint: only the hind quarter of band B.
last=$(awk '/^\^XA/{l=""} {l=l $0 "\n"} END{printf "%s", l}' "$work/labels.prn")
grep -qF 'BANDA B' <<< "$last" && grep -qF '^FDTRASEIRO^FS' <<< "$last" || { echo "FAIL: the reprinted label: $last"; exit 1; }
if grep -q "$(grep '^PASSWORD=' "$work/demo.params" | cut -d= -f2-)" "$work/out.txt" "$work/err.txt"; then
  echo "FAIL: the login password was printed"; exit 1
fi
echo "labels script: ok"
