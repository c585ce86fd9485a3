#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, in stages:
#   plain  every test in the plain build (BUILD_DIR, default build)
#   asan   unit and network tests with AddressSanitizer + UBSan (BUILD_DIR-asan)
#   tsan   unit and network tests with ThreadSanitizer (BUILD_DIR-tsan; TSAN_NET=0: unit only)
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
# SANITIZER_SKIP: unit tests left to the plain stage; NET_SKIP_ASAN and
# NET_SKIP_TSAN: network tests left to it (ctest -E regular expressions,
# empty for none). None is left out today.
SANITIZER_SKIP="${SANITIZER_SKIP:-}"
NET_SKIP_ASAN="${NET_SKIP_ASAN:-}"
NET_SKIP_TSAN="${NET_SKIP_TSAN:-}"
run_ctest_skipping() {  # dir, tests to leave out (may be empty), then ctest arguments
  local dir=$1 skip=$2; shift 2
  if [ -n "$skip" ]; then run_ctest "$dir" -E "$skip" "$@"; else run_ctest "$dir" "$@"; fi
}
sanitized() {  # suffix, DLNA_SANITIZE value, network tests (run or none), those to leave out
  local dir="$base-$1"
  BUILD_DIR="$dir" CMAKE_ARGS="-DDLNA_SANITIZE=$2" scripts/build.sh &&
    run_ctest_skipping "$dir" "$SANITIZER_SKIP" -L unit -j"$jobs" || return 1
  [ "$3" = none ] || run_ctest_skipping "$dir" "$4" -L net -j4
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
    asan) stage asan sanitized asan address run "$NET_SKIP_ASAN" ;;
    # TSAN_NET=0 leaves the network suite out of the ThreadSanitizer stage.
    tsan) stage tsan sanitized tsan thread "$([ "${TSAN_NET:-1}" = 0 ] && echo none || echo run)" "$NET_SKIP_TSAN" ;;
    fuzz) stage fuzz fuzz ;;
    *) echo "unknown stage $s" >&2; failed+=("$s") ;;
  esac
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "failed stages: ${failed[*]}"
  exit 1
fi
echo "every stage passed: $stages"
