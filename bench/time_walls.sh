#!/usr/bin/env bash
# Times `debundle walls` against the I/O floor on a 448-block archive of
# image-like content, alternating the two over many rounds of hyperfine.
# Usage: bench/time_walls.sh [build folder, default build-bench] [rounds]
set -euo pipefail
build=$(realpath "${1:-build-bench}")
rounds=${2:-10}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
"$build/bench/make_walls"
for round in $(seq "$rounds"); do
  hyperfine -N --warmup 5 --runs 40 --export-csv "round$round.csv" \
    "$build/bench/io_floor" "$build/debundle walls" >/dev/null 2>&1
done
# Each CSV row: command, mean, stddev, median, user, system, min, max (seconds).
awk -F, 'FNR == 2 { floor += $4 } FNR == 3 { walls += $4 }
  END { printf "mean of the round medians: io_floor %.2f ms, debundle walls %.2f ms, ratio %.2f\n",
        floor * 1000 / (NR / 3), walls * 1000 / (NR / 3), walls / floor }' round*.csv
