#!/usr/bin/env bash
# Installs the build into a scratch prefix, then builds and runs a C99
# application against the installed headers and library through pkg-config.
#   check_install.sh BUILD_DIR APP_SOURCE
set -euo pipefail
build=$1; app=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > "$prefix/install.log"
pc=$(find "$prefix" -name dlnastack.pc)
[ -n "$pc" ] || { echo "no dlnastack.pc installed"; exit 1; }
export PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$(pkg-config --variable=libdir dlnastack)
incdir=$(pkg-config --variable=includedir dlnastack)
[ -f "$incdir/dlna_api.h" ] || { echo "headers not in $incdir"; exit 1; }

# The versioned file, its SONAME link and the development link.
real=$(readlink -f "$libdir/libdlnastack.so")
soname=$(objdump -p "$real" | awk '/SONAME/ {print $2}')
[ -n "$soname" ] && [ "$soname" != libdlnastack.so ] || { echo "no SOVERSION in the SONAME ($soname)"; exit 1; }
[ -L "$libdir/$soname" ] || { echo "no $soname link"; exit 1; }

cc -std=c99 -pedantic-errors -Wall -Wextra -Werror $(pkg-config --cflags dlnastack) \
   -o "$prefix/app" "$app" $(pkg-config --libs dlnastack)
objdump -p "$prefix/app" | grep -q "NEEDED *$soname" || { echo "application does not need $soname"; exit 1; }
DLNA_LOG_STDERR=0 LD_LIBRARY_PATH="$libdir" "$prefix/app"
echo "installed $soname, headers and pkg-config file; C99 application built and ran"
