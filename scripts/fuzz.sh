#!/usr/bin/env bash
# Short fuzzing run: builds every fuzz/fuzz_*.cpp target with clang and
# libFuzzer, runs each for SECONDS seconds from its seed corpus under
# fuzz/corpus/<target>/ (with the dictionary fuzz/<target>.dict when there
# is one), and fails when any of them crashes.
#   scripts/fuzz.sh [SECONDS]      (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-30}"
BUILD=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DARVEN_FUZZ=ON -DARVEN_BENCH=OFF >/dev/null

targets=()
for f in fuzz/fuzz_*.cpp; do
  [ -e "$f" ] || continue
  targets+=("$(basename "$f" .cpp)")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets"
  exit 0
fi

# Only the fuzz targets: the rest of the tree need not build with clang.
cmake --build "$BUILD" --target "${targets[@]}" -j"${FUZZ_JOBS:-$(nproc)}"

# Memory per target: the label renderer's limits keep any input far below
# its cap, so a run past it is a limit missing (malloc_limit follows rss_limit).
declare -A rss_limit=([fuzz_zpl_render]=512 [fuzz_grf]=512)

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for t in "${targets[@]}"; do
  seeds="fuzz/corpus/$t"
  work="$BUILD/corpus/$t"   # grows during the run; the committed seeds stay as they are
  mkdir -p "$work" "$BUILD/artifacts/$t"
  corpus=("$work")
  [ -d "$seeds" ] && corpus+=("$seeds")
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  echo "fuzz: $t for ${SECONDS_PER_TARGET}s"
  if ! "$BUILD/fuzz/$t" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb="${rss_limit[$t]:-2048}" \
       -artifact_prefix="$BUILD/artifacts/$t/" -print_final_stats=1 "${dict[@]}" "${corpus[@]}" \
       >"$BUILD/$t.log" 2>&1; then
    echo "fuzz: $t FAILED; the last lines of $BUILD/$t.log:"
    tail -n 40 "$BUILD/$t.log"
    failed+=("$t")
  else
    grep -E '^stat::number_of_executed_units' "$BUILD/$t.log" | sed "s/^/fuzz: $t /" || true
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: crashes in ${failed[*]} (inputs under $BUILD/artifacts/)"
  exit 1
fi
echo "fuzz: no crash"
