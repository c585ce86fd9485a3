#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build until it has executed RUNS inputs
# (default 10 million) or SECONDS have passed (default 3600), JOBS at a time
# (default 4), and prints one line of figures per target.
#   tests/fuzz/run_long.sh [BUILD_DIR]      (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build-fuzz}
runs=${RUNS:-10000000}
seconds=${SECONDS_LIMIT:-3600}
jobs=${JOBS:-4}
out="$dir/tests/fuzz/long"
mkdir -p "$out"
targets=$(ls "$dir"/tests/fuzz/fuzz_* | grep -v '\.' || true)
[ -n "$targets" ] || { echo "no fuzz targets in $dir (configure with -DDLNA_FUZZ=ON)"; exit 1; }

one() {
  local t=$1 name; name=$(basename "$t"); name=${name#fuzz_}
  local start=$SECONDS
  if DLNA_LOG_STDERR=0 DLNA_FUZZ_DICT="$PWD/tests/fuzz/xml.dict" tests/fuzz/run_fuzz.sh "$t" \
       "$dir/tests/fuzz/seeds/$name" "$dir/tests/fuzz/corpus/$name" "$seconds" -runs="$runs" \
       > "$out/$name.log" 2>&1; then
    echo "$name: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/$name.log" | awk '{print $2}') runs" \
         "in $((SECONDS - start)) s, no finding"
  else
    echo "$name: FINDING after $((SECONDS - start)) s, see $out/$name.log"
  fi
}
export -f one
export dir runs seconds out
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'one {}'
