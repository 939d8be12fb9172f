#!/usr/bin/env bash
# The build refuses an include across the layers. Throw-away files written
# into the build folder at configure time are compiled as probe targets that
# link one layer each: a data-layer file including a window-platform header,
# a search-layer file including an ear-tag window header and a PostgreSQL
# driver file including the SQLite driver's header must fail with
# "No such file", while the same files including their own layer compile
# (so the refusal is the layering, not a broken probe).
set -uo pipefail
build=$1
status=0
probe() {  # target, expect (ok|refused), header
  local out rc
  out=$(cmake --build "$build" --target "$1" 2>&1); rc=$?
  if [ "$2" = ok ]; then
    [ $rc -eq 0 ] || { echo "FAIL: $1 should compile:"; echo "$out" | tail -20; status=1; }
  else
    if [ $rc -eq 0 ]; then echo "FAIL: $1 compiled although it includes $3"; status=1
    elif ! grep -q "$3: No such file" <<<"$out"; then
      echo "FAIL: $1 failed for another reason:"; echo "$out" | tail -20; status=1
    fi
  fi
}
probe layer_probe_data_own ok
probe layer_probe_data_ui refused platform/ui/form.h
probe layer_probe_search_own ok
probe layer_probe_search_eartag refused eartag/lot_list_window.h
probe layer_probe_pg_own ok
probe layer_probe_pg_sqlite refused platform/sqlite/sqlite_driver.h
exit $status
