#!/usr/bin/env bash
# The documented graphics script runs against a fresh demo plant from a
# scratch working folder: the port window keeps its PORT.INI in the settings
# folder (the settings file's), never in the working folder; the files reach
# the file port, made for the user alone, exactly as stored; and the server
# logs one row per file. With ARVEN_TEST_ENGINE=postgres the plant is on the
# tests' PostgreSQL cluster.
set -uo pipefail
BIN=$1
SCRIPT=$(realpath "$2")
work=$(mktemp -d)
source "$(dirname "$0")/demo_plant.sh"
trap 'demo_plant_drop; rm -rf "$work"' EXIT
export ARVEN_SETTINGS="$work/settings/arven.conf" QT_QPA_PLATFORM=offscreen
demo_plant "$work" "$BIN"

mkdir "$work/station" && cd "$work/station" || exit 1
if ! "$BIN/host/arven-host" --offscreen --params "$work/demo.params" --script "$SCRIPT" > "$work/out.txt" 2> "$work/err.txt"; then
  echo "FAIL: the graphics script stopped:"; cat "$work/err.txt"; cat "$work/out.txt"; exit 1
fi
for text in 'SUCESSO: Arquivo LOGOARV.GRF OK! | SUCESSO: Arquivo SIFUE.GRF OK! | SUCESSO: Arquivo SIFCHN.GRF OK!' \
            'Procedimento de Envio concluído!" => OK' $'1\tLOGOTIPOS DA EMPRESA\tLOGOARV.GRF\tzebra.prn' \
            $'2\tSELOS SIF E EXPORTAÇÃO\tSIFUE.GRF\tzebra.prn' $'3\tSELOS SIF E EXPORTAÇÃO\tSIFCHN.GRF\tzebra.prn'; do
  grep -qF "$text" "$work/out.txt" || { echo "FAIL: the output lacks: $text"; cat "$work/out.txt"; exit 1; }
done
ini="$work/settings/PORT.INI"
[ "$(printf '[PORTA] zebra.prn')" = "$(cat "$ini")" ] || { echo "FAIL: PORT.INI holds: $(cat "$ini")"; exit 1; }
[ "$(stat -c %a "$ini")" = 600 ] || { echo "FAIL: PORT.INI has mode $(stat -c %a "$ini")"; exit 1; }
[ ! -e "$work/station/PORT.INI" ] || { echo "FAIL: a PORT.INI was written to the working folder"; exit 1; }
# Each file opens the port anew: the file port holds the last one, as stored,
# without a line end; the port names a file of the working folder.
prn="$work/station/zebra.prn"
head -c 26 "$prn" | grep -qF '~DGR:SIFCHN.GRF,00160,010,' || { echo "FAIL: zebra.prn: $(head -c 60 "$prn")"; exit 1; }
[ "$(wc -c < "$prn")" -eq $((26 + 320)) ] || { echo "FAIL: zebra.prn has $(wc -c < "$prn") bytes"; exit 1; }
[ "$(stat -c %a "$prn")" = 600 ] || { echo "FAIL: zebra.prn has mode $(stat -c %a "$prn")"; exit 1; }
echo "graphics script: ok"
