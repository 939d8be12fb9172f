#!/usr/bin/env bash
# Builds the tools and opens the SQL shell on a fresh embedded database.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target arven-sql
DB="${1:-${XDG_DATA_HOME:-$HOME/.local/share}/arven/shell.db}"
mkdir -p "$(dirname "$DB")"
exec build/tools/arven-sql/arven-sql "$DB"
