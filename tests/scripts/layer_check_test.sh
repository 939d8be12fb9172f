#!/usr/bin/env bash
# The layer check refuses a wrong include in a throw-away tree: a data-layer
# file that includes a window-platform header, a search dialog that includes
# the ear-tag windows, and QtWidgets in the session folder; the same tree
# with only allowed includes passes.
set -uo pipefail
check="$(dirname "$0")/../../scripts/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform/data" "$tree/search" "$tree/session"

echo '#include "platform/data/value.h"' >"$tree/platform/data/ok.cpp"
echo '#include "platform/ui/form.h"' >"$tree/search/ok.cpp"
echo '#include "platform/os/clock.h"' >"$tree/session/ok.cpp"
if ! out=$(bash "$check" "$tree"); then
  echo "FAIL: allowed includes refused:"; echo "$out"; exit 1
fi

echo '#include "platform/ui/form.h"' >"$tree/platform/data/bad.cpp"
echo '#include "eartag/lot_list_window.h"' >"$tree/search/bad.h"
echo '#include <QWidget>' >"$tree/session/bad.cpp"
out=$(bash "$check" "$tree"); rc=$?
status=0
[ $rc -ne 0 ] || { echo "FAIL: wrong includes passed"; status=1; }
for want in "platform/data/bad.cpp includes platform/ui/form.h" \
            "search/bad.h includes eartag/lot_list_window.h" \
            "session/bad.cpp includes QtWidgets"; do
  grep -qF "$want" <<<"$out" || { echo "FAIL: no report '$want' in:"; echo "$out"; status=1; }
done
exit $status
