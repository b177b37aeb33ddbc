#!/usr/bin/env bash
# Times `debundle walls` as WebAssembly under Node against the native
# program, on the same 448-block archive as time_walls.sh. Two figures:
# the whole command (scripts/debundle-wasm, Node's start included) against
# the native command, both timed by hyperfine; and the conversion alone in
# a running Node, the module compiled once, as a page's worker runs it
# (wasm_walls.mjs, the median of its rounds), against the same native command.
# Usage: bench/wasm_walls.sh [native build folder, default build-bench]
#                            [WebAssembly build folder, default build-wasm]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "${1:-build-bench}")
wasm=$(realpath "${2:-build-wasm}")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
"$build/bench/make_walls"
run_wasi="$here/../scripts/run_wasi $wasm/debundle.wasm walls"
hyperfine -N --warmup 5 --runs 40 --export-csv commands.csv \
  "$build/debundle walls" "$run_wasi" >/dev/null 2>&1
read -r compile first inside < <(node --no-warnings "$here/wasm_walls.mjs" "$wasm/debundle.wasm" 40)
# Each CSV row: command, mean, stddev, median, user, system, min, max (seconds).
awk -F, -v compile="$compile" -v first="$first" -v inside="$inside" '
  NR == 2 { native = $4 * 1000 } NR == 3 { command = $4 * 1000 }
  END {
    printf "native debundle walls %.3f ms; under Node: the command %.3f ms, " \
           "in a running Node %.3f ms (compile %.3f ms, first run %.3f ms)\n",
           native, command, inside, compile, first
    printf "WebAssembly / native: the command %.2f, the conversion in a running Node %.2f\n",
           command / native, inside / native
  }' commands.csv
