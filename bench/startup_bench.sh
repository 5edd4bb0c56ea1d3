#!/usr/bin/env bash
# Process start to the window shown on the display (target: under 300 ms), and
# the idle resident memory two seconds later (target: under 80 MB).
set -euo pipefail
bin=$1
runs=${2:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$bin" "$dir/limitup-board"
total=0
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$dir/limitup-board" &
  pid=$!
  xdotool search --sync --onlyvisible --pid "$pid" >/dev/null
  shown=$(date +%s%N)
  total=$((total + (shown - start) / 1000000))
  sleep 2
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
echo "startup: start to window shown $((total / runs)) ms (target < 300 ms)"
echo "startup: idle resident memory $((rss / 1024)) MB (target < 80 MB)"
