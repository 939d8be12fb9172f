#!/usr/bin/env bash
# The layer check. Each source folder may include only from itself and from
# the folders its row of the table below names; QtWidgets only in the window
# folders. The table is the one docs/architecture.md shows and the CMake
# links follow (a target's include path holds only what it links, so the
# build refuses a wrong include too; this check also catches one a
# transitive link would let through).
#
#   check_layers.sh [ROOT]     ROOT: the tree to check (default: this repository)
set -uo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root" || exit 2

# folder -> the folders it may include from (besides itself). platform/sql
# is the SQL dialect both drivers share; each driver (platform/sqlite,
# platform/pg) builds on it and never on the other driver.
declare -A allowed=(
  [platform/data]=""
  [platform/os]="platform/data"
  [platform/sql]="platform/data"
  [platform/sqlite]="platform/data platform/sql"
  [platform/pg]="platform/data platform/sql"
  [platform/server]="platform/data platform/sql platform/sqlite platform/pg"
  [platform/ui]="platform/data"
  [search]="platform/data platform/ui"
  [components]="platform/data platform/os platform/ui search"
  [forms]="platform/data platform/os platform/ui components session"
  [session]="platform/data platform/os"
  [zpl]=""
  [eartag]="platform/data platform/os platform/ui session search components forms zpl labels"
  [labels]="platform/data platform/os platform/sql platform/ui session search components forms zpl"
  [library]="platform/data platform/os platform/sql platform/sqlite platform/pg platform/server platform/ui session search components forms eartag zpl labels"
  [host]="platform/data platform/os platform/ui session search library"
  [tools/arven-sql]="platform/data platform/sql platform/sqlite platform/pg platform/server"
  [tools/arven-admin]="platform/data platform/os platform/sql platform/sqlite platform/pg platform/server"
  [tools/arven-demo-db]="platform/data platform/os platform/sql platform/sqlite platform/pg platform/server"
  [tools/arven-label]="platform/data platform/os platform/server platform/ui session zpl labels"
  [bench]="platform/data platform/os platform/sql platform/sqlite platform/pg platform/server platform/ui session search components forms eartag zpl labels library tests/support"
  [fuzz]="platform/data platform/sql platform/sqlite zpl"
)
# Folders whose files may include QtWidgets.
widgets="platform/ui search components forms eartag labels library host"
# An engine's C API -> the folders that may include it: its driver, and the
# benchmarks that measure the driver against the bare engine. (The build
# cannot refuse these: they come from the system's include folder.)
declare -A engine_api=(
  [sqlite3.h]="platform/sqlite bench"
  [libpq-fe.h]="platform/pg"
)

status=0
fail() { echo "layering: $*"; status=1; }

for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  ok_list="$folder ${allowed[$folder]}"
  while IFS= read -r hit; do
    file=${hit%%:*}
    inc=$(sed -E 's/.*#include[[:space:]]*"([^"]+)".*/\1/' <<<"${hit#*:}")
    # A header beside the file ("tr_ast.h") is the folder's own.
    [[ "$inc" != */* ]] && continue
    ok=0
    for a in $ok_list; do [[ "$inc" == "$a"/* ]] && ok=1; done
    [ $ok -eq 1 ] || fail "$file includes $inc ($folder may include only: ${ok_list// /, })"
  done < <(grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder"/*.h "$folder"/*.cpp "$folder"/*/*.h "$folder"/*/*.cpp 2>/dev/null)

  widget_ok=0
  for w in $widgets; do [ "$folder" = "$w" ] && widget_ok=1; done
  if [ $widget_ok -eq 0 ]; then
    while IFS= read -r f; do
      fail "$f includes QtWidgets outside the window folders"
    done < <(grep -lE '#include[[:space:]]*[<"](QtWidgets|QWidget|QApplication|QDialog|QMainWindow|QTableView|QMessageBox)' \
               "$folder"/*.h "$folder"/*.cpp 2>/dev/null)
  fi

  for api in "${!engine_api[@]}"; do
    api_ok=0
    for a in ${engine_api[$api]}; do [ "$folder" = "$a" ] && api_ok=1; done
    [ $api_ok -eq 1 ] && continue
    while IFS= read -r f; do
      fail "$f includes <$api> (only ${engine_api[$api]// /, } may)"
    done < <(grep -lE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<${api//./\\.}>" \
               "$folder"/*.h "$folder"/*.cpp "$folder"/*/*.h "$folder"/*/*.cpp 2>/dev/null)
  done
done

# A source folder the table does not know is a layer nobody placed.
for d in platform/* components forms search session eartag zpl labels library host tools/* bench fuzz; do
  [ -d "$d" ] || continue
  ls "$d"/*.cpp "$d"/*.h >/dev/null 2>&1 || continue
  [ -n "${allowed[$d]+x}" ] || fail "$d has no row in the layer table"
done

# Within eartag/, a window's files include only their own window's header,
# the lot snapshot and the shared headers that are no window's; what a window
# reads of another it is handed through that window's constructor. The one
# exception is creating a window: the lot list creates the detail and the
# history windows, the detail window its item window (the pairs below).
# Files: lot_list_* (the lot list), lot_detail_* (the detail window),
# detail_item_window.* and sequence_history_window.*; any other file is
# shared and includes no window header.
eartag_window_of() {
  case "$(basename "$1")" in
    lot_list_*) echo lot_list ;;
    lot_detail_*) echo lot_detail ;;
    detail_item_window.*) echo detail_item ;;
    sequence_history_window.*) echo sequence_history ;;
    *) echo shared ;;
  esac
}
eartag_window_headers="lot_list lot_detail detail_item sequence_history"
eartag_creates="lot_list>lot_detail lot_list>sequence_history lot_detail>detail_item"
if [ -d eartag ]; then
  while IFS= read -r hit; do
    file=${hit%%:*}
    inc=$(sed -E 's/.*#include[[:space:]]*"([^"]+)".*/\1/' <<<"${hit#*:}")
    included=""
    for w in $eartag_window_headers; do [ "$inc" = "eartag/${w}_window.h" ] && included=$w; done
    [ -n "$included" ] || continue
    own=$(eartag_window_of "$file")
    [ "$own" = "$included" ] && continue
    [[ " $eartag_creates " == *" $own>$included "* ]] && continue
    fail "$file includes $inc (an eartag window's files include only their own window's header, the snapshot and shared headers)"
  done < <(grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' eartag/*.h eartag/*.cpp 2>/dev/null)
fi

exit $status
