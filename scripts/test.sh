#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh            (as root on a fresh Debian 12 machine)
# BUILD_DIR (default build) and CTEST_ARGS (extra ctest arguments) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh
cd "${BUILD_DIR:-build}"
ctest --output-on-failure --timeout 600 -j"$(nproc)" ${CTEST_ARGS:-}
