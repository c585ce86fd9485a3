#!/usr/bin/env bash
# Runs the stack as a media server on a network interface, sharing a
# directory, through the host program (builds it first if needed):
#   scripts/serve.sh IFACE DIR [more dlna-host options]
# The content database lives in $DLNA_APP_DIR (default
# ~/.local/share/dlnastack). Stop it with Ctrl-C or "quit" on stdin.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: scripts/serve.sh IFACE DIR [dlna-host options...]" >&2
  exit 2
fi
iface=$1; dir=$(realpath "$2"); shift 2
[ -d "$dir" ] || { echo "serve: $dir is not a directory" >&2; exit 2; }
app_dir=${DLNA_APP_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/dlnastack}
mkdir -p "$app_dir"
host=${BUILD_DIR:-build}/tools/dlna-host
if [ ! -x "$host" ]; then
  scripts/install-deps.sh
  scripts/build.sh
fi
exec "$host" --iface "$iface" --mode 1 --app-dir "$app_dir" --share "$dir" --log-level "${DLNA_LOG_LEVEL:-1}" "$@"
