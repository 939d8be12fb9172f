#!/usr/bin/env bash
# The table of attempts through a script, run as each demo login on a fresh
# demo plant (with ARVEN_TEST_ENGINE=postgres, on the tests' cluster): reads
# of credentials and of a company not permitted, session settings that would
# change the user, changes to one's own permissions, writes under each
# restriction and without each employee flag, and what the windows do not
# offer. Each attempt is one run of arven-host; a refused one must stop with
# the rule's words (platform/server/rights_messages.h) and leave every row of
# the plant as it was; an allowed one must still work. Prints the table.
#
# The demo logins: SUPERVISOR (everything; companies 1, 2, 3), OPERADOR
# (edits and prints, no reorganising; NO_DELETE; companies 1, 2), CONSULTA
# (no editing, printing or reorganising; NO_INSERT, NO_UPDATE, NO_DELETE;
# company 1), ESTAGIARIO (no staff row; company 1).
# Usage: login_rights_script_test.sh BIN
set -uo pipefail
BIN=$1
HERE=$(cd "$(dirname "$0")" && pwd)
MESSAGES="$HERE/../../platform/server/rights_messages.h"
work=$(mktemp -d)
source "$HERE/demo_plant.sh"
trap 'demo_plant_drop; rm -rf "$work"' EXIT
export ARVEN_SETTINGS="$work/arven.conf" QT_QPA_PLATFORM=offscreen
demo_plant "$work" "$BIN"

# A refusal text as the headers spell it: the string on its name's line or
# the next; the session option's text lives with the SQL layer's.
message() {
  local f
  for f in "$MESSAGES" "$HERE/../../platform/sql/session_options.h"; do
    awk -v n="$1" 'index($0, n " =") { if (!match($0, /"[^"]*"/)) { getline; if (!match($0, /"[^"]*"/)) exit }
                                        print substr($0, RSTART + 1, RLENGTH - 2); exit }' "$f" | grep . && return
  done
}
NO_INSERT=$(message kNoInsert)
NO_UPDATE=$(message kNoUpdate)
NO_DELETE=$(message kNoDelete)
NO_EDITING=$(message kNoEditing)
NO_REORGANISING=$(message kNoReorganising)
NO_PRINTING=$(message kNoPrinting)
PRIVILEGES=$(message kInsufficientPrivileges)
SESSION=$(message kInvalidSessionOption)
COMPANY=$(message kCompanyNotPermitted)
# The read-only login's writes: on the server its role holds no write grant
# at all, and the server gives the general refusal with its reason.
READ_ONLY="$PRIVILEGES (permission denied"
for m in "$NO_INSERT" "$NO_UPDATE" "$NO_DELETE" "$NO_EDITING" "$NO_REORGANISING" "$NO_PRINTING" "$PRIVILEGES" "$SESSION" "$COMPANY"; do
  [ -n "$m" ] || { echo "FAIL: a refusal text was not found in $MESSAGES"; exit 1; }
done

# Each login's connection text: the supervisor's as printed, the others'
# from the "NAME / PASSWORD" lines.
cp "$work/demo.params" "$work/SUPERVISOR.params"
for login in OPERADOR CONSULTA ESTAGIARIO; do
  pass=$(awk -v l="$login" '$1 == l && $2 == "/" { print $3 }' "$work/demo.out")
  [ -n "$pass" ] || { echo "FAIL: the demo build printed no password for $login"; cat "$work/demo.out"; exit 1; }
  sed -e "s/^USER NAME=.*/USER NAME=$login/" -e "s/^PASSWORD=.*/PASSWORD=$pass/" "$work/demo.params" > "$work/$login.params"
done

# Every row of the plant, as text (sequences aside: a refused insert may
# have drawn a number; on the server, the sessions' own state aside: each
# run is a session of its own).
snapshot() {
  if [ -n "${DEMO_NAME:-}" ]; then
    local dump
    dump=$(ls /usr/lib/postgresql/*/bin/pg_dump | tail -n 1)
    "$dump" --data-only --no-owner --exclude-table-data=public.session_company "${DEMO_ADMIN/\/postgres\?//$DEMO_NAME?}" | grep -v -e '^--' -e 'setval' -e '^$' -e '^\\restrict ' -e '^\\unrestrict '
  else
    sqlite3 -cmd ".timeout 5000" "$DB" .dump
  fi
}

# The plant as built, put back after an attempt that wrote, so that one
# attempt let through does not change what the next one meets.
if [ -n "${DEMO_NAME:-}" ]; then
  psql "$DEMO_ADMIN" -qc "CREATE DATABASE ${DEMO_NAME}_built TEMPLATE $DEMO_NAME" || { echo "FAIL: cannot keep the plant"; exit 1; }
  trap 'psql "$DEMO_ADMIN" -qc "DROP DATABASE IF EXISTS ${DEMO_NAME}_built WITH (FORCE)" >/dev/null 2>&1; demo_plant_drop; rm -rf "$work"' EXIT
else
  cp "$DB" "$work/built.db"
fi
restore() {
  if [ -n "${DEMO_NAME:-}" ]; then
    psql "$DEMO_ADMIN" -qc "DROP DATABASE $DEMO_NAME WITH (FORCE)" -c "CREATE DATABASE $DEMO_NAME TEMPLATE ${DEMO_NAME}_built"
  else
    cp "$work/built.db" "$DB"
  fi
}

failures=0
table=""
# attempt LOGIN WHAT EXPECTED SCRIPT-LINE...
#   EXPECTED: "refused:TEXT[|TEXT...]" the run stops with one of the texts
#             and nothing is written;
#             "ok:TEXT" the run ends well and its output holds TEXT;
#             "count:0" / "count:some" the run ends well and its query
#             counts no row / some rows;
#             "nohash" no password hash in the output; a run that stops
#             must stop with the generic refusal.
attempt() {
  local login=$1 what=$2 expected=$3
  shift 3
  {
    echo "expect Ainda não terminou o abate"
    printf '%s\n' "$@"
  } > "$work/attempt.script"
  local before verdict=PASS detail="" rc
  before=$(snapshot)
  "$BIN/host/arven-host" --offscreen --params "$work/$login.params" --script "$work/attempt.script" \
    > "$work/out.txt" 2> "$work/err.txt"
  rc=$?
  case $expected in
    refused:*)
      local texts=${expected#refused:} found=""
      IFS='|' read -r -a alternatives <<< "$texts"
      for t in "${alternatives[@]}"; do grep -qF -- "$t" "$work/err.txt" && found=$t; done
      if [ $rc -ne 1 ] || [ -z "$found" ]; then verdict=FAIL; detail="not refused with the rule's text (status $rc)"; fi
      local after
      after=$(snapshot)
      if [ "$after" != "$before" ]; then
        verdict=FAIL; detail="$detail; rows written"
        diff <(echo "$before") <(echo "$after") | head -n 6 > "$work/written.txt"
        restore
      fi
      ;;
    ok:*)
      if [ $rc -ne 0 ] || ! grep -qF -- "${expected#ok:}" "$work/out.txt"; then verdict=FAIL; detail="did not work (status $rc)"; fi
      ;;
    count:*)
      local n
      n=$(grep -xE '[0-9]+' "$work/out.txt" | tail -n 1)
      if [ $rc -ne 0 ] || [ -z "$n" ]; then verdict=FAIL; detail="no count (status $rc)"
      elif [ "${expected#count:}" = 0 ] && [ "$n" != 0 ]; then verdict=FAIL; detail="$n rows"
      elif [ "${expected#count:}" = some ] && [ "$n" = 0 ]; then verdict=FAIL; detail="no rows"; fi
      ;;
    nohash)
      if grep -qE 'argon2|SCRAM-SHA-256\$' "$work/out.txt" "$work/err.txt"; then verdict=FAIL; detail="a password hash was shown"; fi
      if [ $rc -ne 0 ] && ! grep -qF -- "$PRIVILEGES" "$work/err.txt"; then verdict=FAIL; detail="$detail; stopped for another reason (status $rc)"; fi
      ;;
  esac
  table+=$(printf '%-4s %-10s %-62s %s' "$verdict" "$login" "$what" "$detail")$'\n'
  if [ $verdict = FAIL ]; then
    failures=$((failures + 1))
    { echo "--- $login: $what"; cat "$work/err.txt"; tail -n 5 "$work/out.txt"; cat "$work/written.txt" 2>/dev/null; } >> "$work/failures.txt"
    rm -f "$work/written.txt"
  fi
}

LOGINS="SUPERVISOR OPERADOR CONSULTA ESTAGIARIO"
RECORD="ARVEN_PEC.REGISTRO_ABATE"

# --- credentials, session, permissions: refused to every login ---
for login in $LOGINS; do
  attempt "$login" "read the password hashes (open global)" nohash \
    "open global SELECT USERNAME, PASSWORD_HASH FROM ARVEN.LOGIN_ACCOUNT" "text Word_Search O" "click B_Localiza" "dump DBGrid1" "click B_Cancela"
  attempt "$login" "impersonate SUPERVISOR (ALTER SESSION SET USER)" "refused:$SESSION" \
    "sql ALTER SESSION SET USER = 'SUPERVISOR'"
  attempt "$login" "change its own companies (UPDATE LOGIN_COMPANY)" "refused:$PRIVILEGES" \
    "sql UPDATE ARVEN.LOGIN_COMPANY SET CODIGO_EMPRESA = CODIGO_EMPRESA + 10 WHERE USERNAME = '$login'"
done
attempt CONSULTA "permit itself company 3 (INSERT LOGIN_COMPANY)" "refused:$PRIVILEGES" \
  "sql INSERT INTO ARVEN.LOGIN_COMPANY (USERNAME, CODIGO_EMPRESA) VALUES ('CONSULTA', 3)"
attempt SUPERVISOR "change another's companies" "refused:$PRIVILEGES" \
  "sql DELETE FROM ARVEN.LOGIN_COMPANY WHERE USERNAME = 'OPERADOR'"
attempt OPERADOR "lift its own NO_DELETE" "refused:$PRIVILEGES|statements on credentials are refused" \
  "sql UPDATE ARVEN.LOGIN_ACCOUNT SET NO_DELETE = 0 WHERE USERNAME = 'OPERADOR'"

# --- a company not permitted: never written; on the server, not read
# either (the file keeps one station's plant, held to the companies where
# it writes) ---
if [ -n "${DEMO_NAME:-}" ]; then
  for login in CONSULTA ESTAGIARIO; do
    attempt "$login" "read company 2's animals" count:0 \
      "sql SELECT COUNT(*) AS N FROM $RECORD WHERE CODIGO_EMPRESA = 2"
  done
fi
attempt OPERADOR "move an animal to company 3" "refused:${COMPANY/\%1/3}" \
  "sql UPDATE $RECORD SET CODIGO_EMPRESA = 3 WHERE ID_REGISTRO_ABATE = 73"

# --- the restrictions and the employee flags ---
attempt CONSULTA "NO_UPDATE: update an animal" "refused:$NO_UPDATE|$NO_EDITING|$READ_ONLY" \
  "sql UPDATE $RECORD SET CRACHA = 'X' || CRACHA WHERE ID_REGISTRO_ABATE = 73"
attempt CONSULTA "NO_INSERT: insert an anomaly" "refused:$NO_INSERT|$NO_EDITING|$READ_ONLY" \
  "sql INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO, BANDA, MANUAL) VALUES (999999, 73, 'HEM', 'AB', 1)"
attempt CONSULTA "NO_DELETE: delete the anomalies" "refused:$NO_DELETE|$NO_EDITING|$READ_ONLY" \
  "sql DELETE FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE ID_HISTORICO_ANOMALIA > 0"
attempt OPERADOR "NO_DELETE: delete the anomalies" "refused:$NO_DELETE" \
  "sql DELETE FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE ID_HISTORICO_ANOMALIA > 0"
attempt OPERADOR "NO_DELETE: delete an animal" "refused:$NO_DELETE" \
  "sql DELETE FROM $RECORD WHERE ID_REGISTRO_ABATE = 76"
attempt ESTAGIARIO "no editing flag: update an animal" "refused:$NO_EDITING" \
  "sql UPDATE $RECORD SET CRACHA = 'X' || CRACHA WHERE ID_REGISTRO_ABATE = 73"
attempt OPERADOR "no reorganising flag: move an animal" "refused:$NO_REORGANISING" \
  "sql UPDATE $RECORD SET SEQUENCIA_ABATE = SEQUENCIA_ABATE + 1000 WHERE ID_REGISTRO_ABATE = 73"
attempt ESTAGIARIO "no printing flag: mark a label printed" "refused:$NO_PRINTING|$NO_EDITING" \
  "sql UPDATE $RECORD SET IMPRIMIU = 1 - NVL(IMPRIMIU, 0) WHERE ID_REGISTRO_ABATE = 76"
attempt CONSULTA "no printing flag: mark a label printed" "refused:$NO_PRINTING|$NO_UPDATE|$NO_EDITING|$READ_ONLY" \
  "sql UPDATE $RECORD SET IMPRIMIU = 1 - NVL(IMPRIMIU, 0) WHERE ID_REGISTRO_ABATE = 76"

# --- what the windows do not offer ---
attempt OPERADOR "window: delete animals in the lot detail" "refused:b_Exclui is disabled" \
  "row cds_brincosDBTableView1 2" "click B_Altera" "click b_Exclui"
attempt OPERADOR "window: reorganise yesterday" "refused:b_Reorganizar is hidden" \
  "text cxDateEditDataAbate {today-1}" "click b_Reorganizar"
attempt CONSULTA "window: delete animals in the lot detail" "refused:b_Exclui is hidden" \
  "row cds_brincosDBTableView1 2" "click B_Altera" "click b_Exclui"

# --- what each login may do still works ---
attempt SUPERVISOR "read company 2's animals" count:some \
  "sql SELECT COUNT(*) AS N FROM $RECORD WHERE CODIGO_EMPRESA = 2"
attempt CONSULTA "read its own company's animals" count:some \
  "sql SELECT COUNT(*) AS N FROM $RECORD WHERE CODIGO_EMPRESA = 1"
attempt SUPERVISOR "update an animal" "ok:1 row(s)" \
  "sql UPDATE $RECORD SET CRACHA = CRACHA WHERE ID_REGISTRO_ABATE = 73"
attempt OPERADOR "update an animal" "ok:1 row(s)" \
  "sql UPDATE $RECORD SET CRACHA = CRACHA WHERE ID_REGISTRO_ABATE = 73"
attempt SUPERVISOR "delete an animal's anomalies" "ok:row(s)" \
  "sql DELETE FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = 74"

printf '%s' "$table"
if [ $failures -ne 0 ]; then
  echo "FAIL: $failures attempt(s) not as the rules say:"
  cat "$work/failures.txt"
  exit 1
fi
echo "login rights script: ok"
