#!/usr/bin/env bash
# Fails when a file includes across the layering: QtWidgets only in the window
# folders, and the platform layers never include from the folders above them.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0

widget_ok='^(platform/ui|forms|components|search|eartag|labels|library|host|tests/(ui|forms|components|search|eartag|labels|library|host|tools))/'
while IFS= read -r f; do
  if ! [[ "$f" =~ $widget_ok ]]; then
    echo "layering: $f includes QtWidgets outside the window folders"
    status=1
  fi
done < <(grep -rlE '#include\s*[<"](QtWidgets|QWidget|QApplication|QDialog|QMainWindow|QTableView|QMessageBox)' \
           --include='*.h' --include='*.cpp' platform forms components search eartag labels library host session tools 2>/dev/null)

# platform/<layer> may include only from itself and the layers below it.
check() {
  local layer=$1; shift
  local allowed=$*
  [ -d "platform/$layer" ] || return 0
  while IFS= read -r line; do
    inc=$(sed -E 's/.*#include\s*"([^"]+)".*/\1/' <<<"$line")
    ok=0
    for a in $allowed; do [[ "$inc" == $a/* ]] && ok=1; done
    [[ "$inc" != */* ]] && ok=1
    if [ $ok -eq 0 ]; then echo "layering: ${line%%:*} includes $inc"; status=1; fi
  done < <(grep -rHE '#include\s*"' platform/$layer --include='*.h' --include='*.cpp')
}
check data platform/data
check sql platform/data platform/sql
check server platform/data platform/sql platform/server
check ui platform/data platform/ui
check os platform/data platform/os

exit $status
