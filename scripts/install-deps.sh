#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine (as root).
# Idempotent: packages already present are not asked for again.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config
  libupnp-dev libsqlite3-dev libavformat-dev libavcodec-dev libavutil-dev
  libmicrohttpd-dev
  googletest libgtest-dev
  # network tests: namespaces, raw HTTP/SOAP, peers
  iproute2 curl procps python3 python3-gi
  gir1.2-gupnp-1.6 gir1.2-gssdp-1.6 gir1.2-gupnp-av-1.0 gupnp-tools
  ffmpeg
  # peers of the controller's tests (servers and a renderer)
  minidlna gerbera rygel gmediarender
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages (${missing[*]}); run as root" >&2
  exit 1
fi

# Peers such as media servers must never start as services in the host
# namespace: the tests start them inside their own namespaces.
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d
  chmod 755 /usr/sbin/policy-rc.d
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq || true
apt-get install -y -qq --no-install-recommends "${missing[@]}"
