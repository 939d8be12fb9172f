#!/usr/bin/env bash
# Builds everything and runs the test suite (normal build). With
# ARVEN_SANITIZE=1 it builds and tests the ASan+UBSan build instead.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh >/dev/null
export QT_QPA_PLATFORM=offscreen
if [ "${ARVEN_SANITIZE:-0}" = "1" ]; then
  BUILD=build-asan
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DARVEN_SANITIZE=ON -DARVEN_BENCH=OFF >/dev/null
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # The sanitizers look for memory faults, which three kills of the host show
  # as well as the normal run's six; the CI's time goes further that way.
  export ARVEN_CRASH_ROUNDS=3
else
  BUILD=build
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j"$(nproc)"
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" --timeout 300
