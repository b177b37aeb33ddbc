#!/usr/bin/env bash
# Times `debundle walls` against two floors on a 448-block archive of
# image-like content: io_floor (the same C++ file layer, no decoding) and
# c_floor (the same reads and writes in plain C). hyperfine runs the three
# in turn over many rounds, so that drifts in the machine's speed reach all
# three alike; the figures are the means of the rounds' medians.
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
    "$build/bench/c_floor" "$build/bench/io_floor" "$build/debundle walls" >/dev/null 2>&1
done
# Each CSV row: command, mean, stddev, median, user, system, min, max (seconds).
awk -F, 'FNR == 2 { c += $4 } FNR == 3 { io += $4 } FNR == 4 { walls += $4 }
  END {
    n = NR / 4
    printf "mean of %d round medians: c_floor %.3f ms, io_floor %.3f ms, debundle walls %.3f ms\n",
           n, c * 1000 / n, io * 1000 / n, walls * 1000 / n
    printf "debundle walls / io_floor %.2f, debundle walls / c_floor %.2f\n", walls / io, walls / c
  }' round*.csv
