#!/usr/bin/env bash
# Posts killed half way: the host changes one animal's destination back and
# forth (each post removes or records its condemnation anomaly, moves the
# weighing's typification and classifies the carcass again) and is killed
# (SIGKILL) at a random moment, ROUNDS times. After every kill the rows the
# post touches are exactly those of one whole post or of the other, never a
# mix, and the file stays sound.
# With ARVEN_TEST_ENGINE=postgres the plant is on the tests' PostgreSQL cluster.
# Usage: post_crash_test.sh BIN [ROUNDS] (default $ARVEN_CRASH_ROUNDS, else 6)
set -uo pipefail
BIN=$1
ROUNDS=${2:-${ARVEN_CRASH_ROUNDS:-6}}
work=$(mktemp -d)
host_pid=
source "$(dirname "$0")/demo_plant.sh"
trap '[ -n "$host_pid" ] && kill -9 "$host_pid" 2>/dev/null; demo_plant_drop; rm -rf "$work"' EXIT
export ARVEN_SETTINGS="$work/arven.conf" QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL: $*"; exit 1; }
demo_plant "$work" "$BIN"

# The first animal of lot 26 (today, tracked, open, Europe): the lot list's
# second row, the detail's first.
animal=$(q "SELECT ID_REGISTRO_ABATE FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = 26 AND SEQUENCIA_ABATE =
            (SELECT MIN(SEQUENCIA_ABATE) FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = 26)")
[ -n "$animal" ] || fail "no animal in lot 26"
tub=$(q "SELECT ID_TIPIFICACAO_GADO FROM ARVEN_PEC.TIPIFICACAO_GADO WHERE DESCRICAO = 'CONDENADO TUBERCULOSE'")
other=$(q "SELECT T.DESCRICAO FROM ARVEN_PEC.TIPIFICACAO_GADO T, ARVEN_PEC.REGISTRO_ABATE R
           WHERE T.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO AND T.ATIVO = 1 AND R.ID_REGISTRO_ABATE = $animal")
[ -n "$other" ] && [ "$other" != "CONDENADO TUBERCULOSE" ] || fail "animal $animal has no other active destination ($other)"

# What a post touches, anomaly ids aside (each post's rows get new ones).
state() {
  q "SELECT R.ID_TIPIFICACAO, R.ID_TIPIFICACAO_B, R.MOTIVO_DESCLASSIFICACAO, R.RESULTADO_CLASSIFICACAO, R.ULTIMO_PONTO_ATUALIZADO,
            R.PROCEDENCIA_FINAL, P.ID_TIPIFICACAO_GADO, P.ID_TIPIFICACAO_GADO_B
       FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.CARCACA_PESAGEM P
      WHERE P.ID_CARCACA_PESAGEM(+) = R.ID_CARCACA_PESAGEM AND R.ID_REGISTRO_ABATE = $animal"
  q "SELECT MOTIVO_DESCLASSIFICACAO, BANDA, PONTO_CONTROLE, RESULTADO_CLASSIFICACAO, MANUAL FROM ARVEN_PEC.HISTORICO_ANOMALIA
      WHERE ID_REGISTRO_ABATE = $animal ORDER BY 1, 2, 3"
}

# $1 posts alternating between the condemnation and the other destination,
# the first one the condemnation unless $2 is "back".
posts_script() {
  local skew=0
  [ "${2:-}" = back ] && skew=1
  echo "expect Ainda não terminou o abate dos animais rastreados nesta data ({today}) !"
  echo "row cds_brincosDBTableView1 2"
  echo "click B_Altera"
  echo "row DTVGta 1"
  for n in $(seq 1 "$1"); do
    if [ $(((n + skew) % 2)) = 1 ]; then echo "set DTVGta ID_TIPIFICACAO \"CONDENADO TUBERCULOSE\""; else echo "set DTVGta ID_TIPIFICACAO \"$other\""; fi
    echo "post DTVGta"
  done
  echo "close"
  echo "close"
}
host() { "$BIN/host/arven-host" --offscreen --params "$work/demo.params" --script "$1" > "$2" 2>&1; }

# The two states whole posts leave: condemned, and back (a post back is not
# the untouched animal: it leaves the point and the marks of a removal).
posts_script 1 > "$work/one.script"
posts_script 1 back > "$work/back.script"
posts_script 2 > "$work/two.script"
host "$work/two.script" "$work/two.out" || { cat "$work/two.out"; fail "two clean posts"; }
back=$(state)
host "$work/one.script" "$work/one.out" || { cat "$work/one.out"; fail "one clean post"; }
condemned=$(state)
[ "$back" != "$condemned" ] || fail "the posts changed nothing"
echo "$condemned" | grep -q "^$tub" || fail "the condemnation was not stored: $condemned"
host "$work/back.script" "$work/back.out" || { cat "$work/back.out"; fail "posting back"; }
[ "$(state)" = "$back" ] || fail "a post back gave another state"

posts_script 400 > "$work/loop.script"
kills=0 seen_condemned=0 seen_back=0
for round in $(seq 1 "$ROUNDS"); do
  start=$(state)
  # The host itself in the background (not a function's subshell): the kill must reach it.
  "$BIN/host/arven-host" --offscreen --params "$work/demo.params" --script "$work/loop.script" > "$work/loop.out" 2>&1 &
  host_pid=$!
  # Until the first post is stored, then a random moment among the next ones.
  for _ in $(seq 1 500); do
    [ "$(state)" != "$start" ] && break
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.01
  done
  sleep "0.$((RANDOM % 400 + 10))"
  kill -0 "$host_pid" 2>/dev/null || { cat "$work/loop.out"; fail "round $round: the host ended before it was killed"; }
  kill -9 "$host_pid" 2>/dev/null
  wait "$host_pid" 2>/dev/null
  host_pid=
  kills=$((kills + 1))
  sound || fail "round $round: integrity check after the kill"
  now=$(state)
  if [ "$now" = "$condemned" ]; then seen_condemned=$((seen_condemned + 1))
  elif [ "$now" = "$back" ]; then seen_back=$((seen_back + 1))
  else
    printf 'condemned:\n%s\nback:\n%s\nafter the kill:\n%s\nthe host said:\n' "$condemned" "$back" "$now"
    tail -n 20 "$work/loop.out"
    fail "round $round: the animal is neither before nor after one whole post"
  fi
done
echo "post crash: $kills kills, $seen_condemned left condemned, $seen_back left back, none in between"
