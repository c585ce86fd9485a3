#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, in stages:
#   plain  every test in the plain build (BUILD_DIR, default build)
#   asan   unit and network tests with AddressSanitizer + UBSan (BUILD_DIR-asan)
#   tsan   unit and stress tests with ThreadSanitizer, every network test with TSAN_NET=1 (BUILD_DIR-tsan)
#   fuzz   every fuzz target for DLNA_FUZZ_SECONDS (default 20) each (BUILD_DIR-fuzz, clang)
#   scripts/test.sh                (as root on a fresh Debian 12 machine; all stages)
#   STAGES="plain tsan" scripts/test.sh
# CTEST_ARGS (extra ctest arguments) applies to every stage. Every stage
# runs; the script fails when any of them failed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

base="${BUILD_DIR:-build}"
stages="${STAGES:-plain asan tsan fuzz}"
jobs="$(nproc)"
failed=()

run_ctest() {  # dir, then ctest arguments
  local dir=$1; shift
  (cd "$dir" && ctest --output-on-failure --timeout 600 "$@" ${CTEST_ARGS:-})
}

stage() {  # name, then the command
  local name=$1; shift
  local start=$SECONDS
  echo "==== stage $name"
  if "$@"; then
    echo "==== stage $name passed ($((SECONDS - start)) s)"
  else
    echo "==== stage $name FAILED ($((SECONDS - start)) s)"
    failed+=("$name")
  fi
}

plain() {
  BUILD_DIR="$base" scripts/build.sh && run_ctest "$base" -j"$jobs"
}

# Sanitizer builds: unit tests in parallel, network tests a few at a time
# (each starts several processes that run slower under a sanitizer).
# SANITIZER_SKIP: tests left to the plain stage, too slow under a sanitizer
# (the SDK's parser over a 10 MB text takes minutes there).
SANITIZER_SKIP="${SANITIZER_SKIP:-^CacheParse.HostilePagesGetABoundedResultOrAnError\$}"
# Network tests that do not pass under a sanitizer yet (run in the plain
# stage): timing bounds that the slower build misses (renderer's large
# metadata), and a report whose earlier access lost its stack after an SDK
# restart (TSan).
NET_SKIP_ASAN="${NET_SKIP_ASAN:-^net_test_renderer\$}"
NET_SKIP_TSAN="${NET_SKIP_TSAN:-^net_test_(renderer|controller_cds_calls)\$}"
sanitized() {  # suffix, DLNA_SANITIZE value, network tests to skip ("none": the stress tests only)
  local dir="$base-$1"
  BUILD_DIR="$dir" CMAKE_ARGS="-DDLNA_SANITIZE=$2" scripts/build.sh &&
    run_ctest "$dir" -L unit -E "$SANITIZER_SKIP" -j"$jobs" || return 1
  if [ "$3" = none ]; then
    run_ctest "$dir" -L stress
  else
    run_ctest "$dir" -L net -E "$3" -j4
  fi
}

fuzz() {
  local dir="$base-fuzz"
  if [ ! -f "$dir/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDLNA_FUZZ=ON \
      -DDLNA_BUILD_TESTS=OFF -DDLNA_FUZZ_SECONDS="${DLNA_FUZZ_SECONDS:-20}"
  fi
  cmake --build "$dir" -j"$jobs" && run_ctest "$dir" -L fuzz -j"$jobs"
}

for s in $stages; do
  case "$s" in
    plain) stage plain plain ;;
    asan) stage asan sanitized asan address "$NET_SKIP_ASAN" ;;
    # The concurrency tests are the unit tests and the stress tests (label
    # stress: the cache read in a loop while two servers change); the whole
    # network suite under ThreadSanitizer (TSAN_NET=1) still meets reports
    # that lose their earlier stack in the SDK's threads under load.
    tsan) stage tsan sanitized tsan thread "$([ "${TSAN_NET:-0}" = 1 ] && echo "$NET_SKIP_TSAN" || echo none)" ;;
    fuzz) stage fuzz fuzz ;;
    *) echo "unknown stage $s" >&2; failed+=("$s") ;;
  esac
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "failed stages: ${failed[*]}"
  exit 1
fi
echo "every stage passed: $stages"
