#!/usr/bin/env bash
# Builds the fuzz targets, seeds each from the sample archives, and runs
# each for a bounded time. Any finding (a crash, a sanitizer report, a
# broken rule, an input slower than a second) fails the run and leaves the
# input in build-fuzz/findings/.
# Usage: fuzz/run.sh [seconds per target, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_packages cmake ninja-build clang-16 libclang-rt-16-dev libpng-dev libgif-dev
seconds=${1:-30}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
work=build-fuzz/fuzzing
rm -rf "$work"
mkdir -p "$work" build-fuzz/findings
build-fuzz/fuzz/make_seeds "$work/seeds"
status=0
for fuzzer in build-fuzz/fuzz/*_fuzzer; do
  target=$(basename "$fuzzer" _fuzzer)
  mkdir -p "$work/corpus/$target"
  log="$work/$target.log"
  if "$fuzzer" "$work/corpus/$target" "$work/seeds/$target" \
      -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -max_len=400000 \
      -artifact_prefix="build-fuzz/findings/$target-" >"$log" 2>&1; then
    echo "$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log")"
  else
    echo "$target: FINDING"; tail -n 40 "$log"; status=1
  fi
done
exit "$status"
