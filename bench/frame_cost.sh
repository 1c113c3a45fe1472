#!/usr/bin/env bash
# Instructions per frame of the anchor scene and its two baselines, counted by
# callgrind in one run of core_bench (each figure is its own dump).
#   bench/frame_cost.sh [build-dir] [frames]
set -euo pipefail
build=${1:-build}
frames=${2:-600}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/cg.%p" "$build/bench/core_bench" --frame-cost "$frames" \
  >"$out/log" 2>&1 || { cat "$out/log"; exit 1; }
# Each dump names its trigger ("anchor", "plain", "empty") and holds its total.
declare -A total
for f in "$out"/cg.*; do
  name=$(sed -n "s/^desc: Trigger: Client Request: //p" "$f")
  [ -n "$name" ] || continue
  total[$name]=$(sed -n "s/^summary: //p" "$f")
done
awk -v a="${total[anchor]}" -v p="${total[plain]}" -v e="${total[empty]}" -v n="$frames" 'BEGIN {
  printf "instructions per frame over %d frames\n", n
  printf "  anchor frame   %9.0f\n", a / n
  printf "  empty frame    %9.0f\n", e / n
  printf "  plain hooks    %9.0f\n", p / n
  printf "  engine share   %9.0f  (anchor - empty - plain)\n", (a - e - p) / n
  printf "  anchor / empty %9.2f\n", a / e
}'
