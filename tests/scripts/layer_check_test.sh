#!/usr/bin/env bash
# The layer check refuses a wrong include in a throw-away tree: a data-layer
# file that includes a window-platform header, a search dialog that includes
# the ear-tag windows, QtWidgets in the session folder, and a detail-window
# rule file that includes the lot list's header; the same tree with only
# allowed includes (the lot list creating the detail window among them)
# passes.
set -uo pipefail
check="$(dirname "$0")/../../scripts/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform/data" "$tree/search" "$tree/session" "$tree/eartag"

echo '#include "platform/data/value.h"' >"$tree/platform/data/ok.cpp"
echo '#include "platform/ui/form.h"' >"$tree/search/ok.cpp"
echo '#include "platform/os/clock.h"' >"$tree/session/ok.cpp"
printf '#include "eartag/lot_list_window.h"\n#include "eartag/lot_detail_window.h"\n' >"$tree/eartag/lot_list_handlers.cpp"
printf '#include "eartag/lot_detail_window.h"\n#include "eartag/lot_snapshot.h"\n' >"$tree/eartag/lot_detail_posting.cpp"
if ! out=$(bash "$check" "$tree"); then
  echo "FAIL: allowed includes refused:"; echo "$out"; exit 1
fi

echo '#include "platform/ui/form.h"' >"$tree/platform/data/bad.cpp"
echo '#include "eartag/lot_list_window.h"' >"$tree/search/bad.h"
echo '#include <QWidget>' >"$tree/session/bad.cpp"
echo '#include "eartag/lot_list_window.h"' >"$tree/eartag/lot_detail_bad.cpp"
out=$(bash "$check" "$tree"); rc=$?
status=0
[ $rc -ne 0 ] || { echo "FAIL: wrong includes passed"; status=1; }
for want in "platform/data/bad.cpp includes platform/ui/form.h" \
            "search/bad.h includes eartag/lot_list_window.h" \
            "session/bad.cpp includes QtWidgets" \
            "eartag/lot_detail_bad.cpp includes eartag/lot_list_window.h"; do
  grep -qF "$want" <<<"$out" || { echo "FAIL: no report '$want' in:"; echo "$out"; status=1; }
done
exit $status
