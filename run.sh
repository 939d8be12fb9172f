#!/usr/bin/env bash
# Runs the product: installs what is missing, builds, and opens
# "Consulta de Rastreabilidade" on the embedded demo plant through the host.
# Extra arguments go to arven-host (e.g. --offscreen --screenshot x.png).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target arven-host arven-demo-db arven-sql
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --offscreen "* ]]; then
  echo "run.sh: no display here. To see the window without one, take a picture of it:" >&2
  echo "  ./run.sh --offscreen --screenshot window.png" >&2
  echo "or run it under a virtual display: xvfb-run ./run.sh" >&2
  exit 2
fi
exec build/host/arven-host --demo "$@"
