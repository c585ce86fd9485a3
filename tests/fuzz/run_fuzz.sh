#!/usr/bin/env bash
# Runs one fuzz target for a bounded time from its seeds:
#   run_fuzz.sh TARGET SEEDS CORPUS SECONDS [extra libFuzzer flags]
# The corpus (seeds plus what the run finds) stays in CORPUS; a crash
# input goes into CORPUS/../crashes. Prints the run's last status line.
set -euo pipefail
target=$1; seeds=$2; corpus=$3; seconds=$4; shift 4
crashes="$(dirname "$corpus")/../crashes/$(basename "$corpus")"
mkdir -p "$corpus" "$crashes"
dict=()
case "$(basename "$target")" in
  fuzz_convert|fuzz_url|fuzz_web_path|fuzz_http_response|fuzz_range) ;;
  *) [ -n "${DLNA_FUZZ_DICT:-}" ] && dict=(-dict="$DLNA_FUZZ_DICT") ;;
esac
log=$(mktemp)
trap 'rm -f "$log"' EXIT
set +e
"$target" "$corpus" "$seeds" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "${dict[@]}" "$@" > "$log" 2>&1
rc=$?
set -e
if [ $rc -ne 0 ]; then
  tail -80 "$log"
  echo "fuzz target $(basename "$target") found a fault (exit $rc); input in $crashes"
  exit 1
fi
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|DONE' "$log" | tr '\n' ' '
echo
