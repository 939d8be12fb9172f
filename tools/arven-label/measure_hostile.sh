#!/usr/bin/env bash
# Peak memory and time of `arven-label render` over the hostile label
# corpus (tests/labels/zpl/hostile/), one run per file, as a Markdown table:
# file, exit status, what it gives (the refusal or the page drawn), seconds,
# maximum resident set size. Also an input past the byte limit, made here.
#   tools/arven-label/measure_hostile.sh [BUILD_DIR]     (default: build)
set -uo pipefail
cd "$(dirname "$0")/../.."
tool="${1:-build}/tools/arven-label/arven-label"
[ -x "$tool" ] || { echo "no $tool: build the arven-label target first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work"
{ printf '^XA^XZ'; head -c $((9 * 1024 * 1024)) /dev/zero | tr '\0' ' '; } >"$work/input_9mb.zpl"
echo "| input | status | gives | s | max RSS MB |"
echo "|---|---|---|---|---|"
worst_rss=0
for f in tests/labels/zpl/hostile/* "$work/input_9mb.zpl"; do
  /usr/bin/time -v "$tool" render "$f" -o "$work/out.png" >"$work/out" 2>"$work/err"
  status=$?
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/err")
  secs=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/err" | awk -F: '{print $NF + 60 * $(NF-1)}')
  if [ "$status" -eq 0 ]; then
    gives="drawn: $(head -n 1 "$work/out" | sed 's/^[^:]*: //')$(grep -m1 'not drawn' "$work/out" | sed 's/^ */; /')"
  else
    gives=$(grep -m1 '^arven-label' "$work/err" | sed 's/^arven-label: [^:]*: //')
  fi
  [ "$rss" -gt "$worst_rss" ] && worst_rss=$rss
  printf '| %s | %s | %s | %s | %s |\n' "$(basename "$f")" "$status" "$gives" "$secs" "$((rss / 1024))"
  rm -f "$work"/out*.png
done
echo
echo "worst max RSS: $((worst_rss / 1024)) MB"
