#!/usr/bin/env bash
# The layer check refuses a wrong include in a throw-away tree: a data-layer
# file that includes a window-platform header, a search dialog that includes
# the ear-tag windows, QtWidgets in the session folder, a detail-window rule
# file that includes the lot list's header, and the PostgreSQL driver
# including the SQLite driver's header or SQLite's own; the same tree with
# only allowed includes (the lot list creating the detail window among them)
# passes.
set -uo pipefail
check="$(dirname "$0")/../../scripts/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform/data" "$tree/search" "$tree/session" "$tree/eartag" "$tree/platform/pg" "$tree/platform/sqlite"

echo '#include "platform/data/value.h"' >"$tree/platform/data/ok.cpp"
echo '#include "platform/ui/form.h"' >"$tree/search/ok.cpp"
echo '#include "platform/os/clock.h"' >"$tree/session/ok.cpp"
printf '#include "eartag/lot_list_window.h"\n#include "eartag/lot_detail_window.h"\n' >"$tree/eartag/lot_list_handlers.cpp"
printf '#include "eartag/lot_detail_window.h"\n#include "eartag/lot_snapshot.h"\n' >"$tree/eartag/lot_detail_posting.cpp"
printf '#include "platform/sql/translator.h"\n#include <libpq-fe.h>\n' >"$tree/platform/pg/ok.cpp"
printf '#include "platform/sql/translator.h"\n#include <sqlite3.h>\n' >"$tree/platform/sqlite/ok.cpp"
if ! out=$(bash "$check" "$tree"); then
  echo "FAIL: allowed includes refused:"; echo "$out"; exit 1
fi

echo '#include "platform/ui/form.h"' >"$tree/platform/data/bad.cpp"
echo '#include "eartag/lot_list_window.h"' >"$tree/search/bad.h"
echo '#include <QWidget>' >"$tree/session/bad.cpp"
echo '#include "eartag/lot_list_window.h"' >"$tree/eartag/lot_detail_bad.cpp"
echo '#include "platform/sqlite/sqlite_driver.h"' >"$tree/platform/pg/bad.h"
echo '#include <sqlite3.h>' >"$tree/platform/pg/bad.cpp"
out=$(bash "$check" "$tree"); rc=$?
status=0
[ $rc -ne 0 ] || { echo "FAIL: wrong includes passed"; status=1; }
for want in "platform/data/bad.cpp includes platform/ui/form.h" \
            "search/bad.h includes eartag/lot_list_window.h" \
            "session/bad.cpp includes QtWidgets" \
            "eartag/lot_detail_bad.cpp includes eartag/lot_list_window.h" \
            "platform/pg/bad.h includes platform/sqlite/sqlite_driver.h" \
            "platform/pg/bad.cpp includes <sqlite3.h>"; do
  grep -qF "$want" <<<"$out" || { echo "FAIL: no report '$want' in:"; echo "$out"; status=1; }
done
exit $status
