#!/usr/bin/env bash
# A pen anomaly for 300 ticked animals, the host killed (SIGKILL) half-way:
# the database stays sound, every animal is either wholly stored (its row,
# its leading reason, its pen destination) or untouched, and the same
# insertion run again finishes the rest without doubling any animal.
# With ARVEN_TEST_ENGINE=postgres the plant is on the tests' PostgreSQL cluster.
# Usage: anomaly_crash_test.sh BIN
set -uo pipefail
BIN=$1
work=$(mktemp -d)
host_pid=
source "$(dirname "$0")/demo_plant.sh"
trap '[ -n "$host_pid" ] && kill -9 "$host_pid" 2>/dev/null; demo_plant_drop; rm -rf "$work"' EXIT
export ARVEN_SETTINGS="$work/arven.conf" QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL: $*"; exit 1; }
demo_plant "$work" "$BIN"

# Lot 26 (today, tracked, open, Europe) gets 300 more animals after its own
# 40, copied from its first one with ids from 100000, no DIA and their own
# badge.
cat > "$work/grow.script" <<'SCRIPT'
expect Ainda não terminou o abate dos animais rastreados nesta data ({today}) !
sql INSERT INTO ARVEN_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, CODIGO_EMPRESA, DATA_ABATE, SEQUENCIA_ABATE, NUMERO_BRINCO, CRACHA, ID_TIPIFICACAO, ID_TIPIFICACAO_B, SEXO, ID_IDADE, ID_RACA, ID_ESPECIE, ULTIMO_PONTO_ATUALIZADO, RESULTADO_CLASSIFICACAO) SELECT 100000 + N.ID_REGISTRO_ABATE, F.ID_LOTE_ABATE, F.CODIGO_EMPRESA, F.DATA_ABATE, 5000 + N.ID_REGISTRO_ABATE, 'NR-UE', 'K' || N.ID_REGISTRO_ABATE, F.ID_TIPIFICACAO, F.ID_TIPIFICACAO_B, F.SEXO, F.ID_IDADE, F.ID_RACA, F.ID_ESPECIE, F.ULTIMO_PONTO_ATUALIZADO, 'EX' FROM ARVEN_PEC.REGISTRO_ABATE F, ARVEN_PEC.REGISTRO_ABATE N WHERE F.ID_LOTE_ABATE = 26 AND F.SEQUENCIA_ABATE = (SELECT MIN(SEQUENCIA_ABATE) FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = 26) AND N.ID_REGISTRO_ABATE BETWEEN 1 AND 300
SCRIPT
"$BIN/host/arven-host" --offscreen --params "$work/demo.params" --script "$work/grow.script" > "$work/grow.out" 2>&1 \
  || { cat "$work/grow.out"; fail "growing the lot"; }
[ "$(q "SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = 26 AND ID_REGISTRO_ABATE >= 100000")" = 300 ] \
  || fail "the lot did not get its 300 animals"

# Ticks the 300 new animals (rows 41 to 340 of the grid), stands on row
# START and records the pen anomaly CUR01 for all of them.
insertion_script() {
  {
    echo "expect Ainda não terminou o abate dos animais rastreados nesta data ({today}) !"
    echo "row cds_brincosDBTableView1 2"
    echo "click B_Altera"
    for n in $(seq 41 340); do echo "row DTVGta $n"; echo "set DTVGta ETIQUETA 1"; done
    echo "row DTVGta $1"
    echo "tab tabAnomalias"
    echo "click b_adicionaAnomalia"
    echo "answer Deseja gerar esta anomalia para todos os resgistros selecionados ? => Yes"
    echo "set cxGrid1DBTableView1 PONTO_CONTROLE CUR"
    echo "set cxGrid1DBTableView1 MOTIVO_DESCLASSIFICACAO CUR01"
    echo "post cxGrid1DBTableView1"
    echo "close"
    echo "close"
  }
}
stored="SELECT COUNT(*) FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE MOTIVO_DESCLASSIFICACAO = 'CUR01' AND ID_REGISTRO_ABATE >= 100000"

insertion_script 41 > "$work/first.script"
"$BIN/host/arven-host" --offscreen --params "$work/demo.params" --script "$work/first.script" > "$work/first.out" 2>&1 &
host_pid=$!
done_before_kill=0
for _ in $(seq 1 6000); do
  n=$(q "$stored" 2>/dev/null || echo 0)
  if [ "${n:-0}" -ge 40 ]; then done_before_kill=$n; break; fi
  kill -0 "$host_pid" 2>/dev/null || break
  sleep 0.02
done
kill -9 "$host_pid" 2>/dev/null
wait "$host_pid" 2>/dev/null
host_pid=
[ "$done_before_kill" -ge 40 ] || { cat "$work/first.out"; fail "the insertion never got under way"; }
after_kill=$(q "$stored")
[ "$after_kill" -lt 300 ] || fail "the insertion finished before it could be killed ($after_kill animals)"

sound || fail "integrity check after the kill"
# Whole or untouched: no row missing a column, no animal with the row but
# without its leading reason or its downgraded pen destination (Europe
# downgrades CUR01 to destination 4), no animal with those but without the row.
check_whole() {
  local half
  half=$(q "SELECT COUNT(*) FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE >= 100000 AND MOTIVO_DESCLASSIFICACAO = 'CUR01'
            AND (NVL(PONTO_CONTROLE, '-') <> 'CUR' OR NVL(BANDA, '-') <> 'AB' OR NVL(RESULTADO_CLASSIFICACAO, '-') <> 'NE' OR MANUAL IS NULL)")
  [ "$half" = 0 ] || fail "$1: $half anomaly rows half-written"
  local whole="NVL(R.MOTIVO_DESCLASSIFICACAO, '-') = 'CUR01' AND NVL(R.PROCEDENCIA_CURRAL, 0) = 4"
  local row="EXISTS (SELECT 1 FROM ARVEN_PEC.HISTORICO_ANOMALIA H WHERE H.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE AND H.MOTIVO_DESCLASSIFICACAO = 'CUR01')"
  half=$(q "SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE R WHERE R.ID_REGISTRO_ABATE >= 100000
            AND (($row AND NOT ($whole)) OR (NOT $row AND $whole))")
  [ "$half" = 0 ] || fail "$1: $half animals stored in part"
  local twice
  twice=$(q "SELECT COUNT(*) FROM (SELECT ID_REGISTRO_ABATE FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE MOTIVO_DESCLASSIFICACAO = 'CUR01'
             AND ID_REGISTRO_ABATE >= 100000 GROUP BY ID_REGISTRO_ABATE HAVING COUNT(*) > 1)")
  [ "$twice" = 0 ] || fail "$1: $twice animals have the anomaly twice"
}
check_whole "after the kill"

# Again, standing on the last animal (the first run never reached it).
insertion_script 340 > "$work/again.script"
"$BIN/host/arven-host" --offscreen --params "$work/demo.params" --script "$work/again.script" > "$work/again.out" 2>&1 \
  || { cat "$work/again.out"; fail "the second run stopped"; }
sound || fail "integrity check after the second run"
check_whole "after the second run"
[ "$(q "$stored")" = 300 ] || fail "after the second run $(q "$stored") of 300 animals have the anomaly"
echo "anomaly crash: killed with $after_kill of 300 stored; the second run completed the rest"
