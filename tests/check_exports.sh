#!/usr/bin/env bash
# The shared library exports exactly the functions that the public headers
# declare with DLNA_API: nothing missing, nothing internal.
set -euo pipefail
lib=$1; list=$2
actual=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort -u)
expected=$(sort -u "$list")
missing=$(comm -13 <(echo "$actual") <(echo "$expected"))
extra=$(comm -23 <(echo "$actual") <(echo "$expected"))
[ -z "$missing" ] || { echo "declared but not exported:"; echo "$missing"; }
[ -z "$extra" ] || { echo "exported but not declared:"; echo "$extra"; }
[ -z "$missing$extra" ] && echo "$(echo "$expected" | wc -l) exported symbols, as declared"
[ -z "$missing$extra" ]
