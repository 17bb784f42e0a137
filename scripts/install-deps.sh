#!/usr/bin/env bash
# Installs the Debian packages the suite builds and tests with, when missing.
set -euo pipefail

packages=(build-essential cmake clang libclang-rt-14-dev libgtest-dev libgmock-dev
          libbenchmark-dev libfltk1.3-dev libx11-dev fonts-dejavu-core fonts-dejavu-extra xvfb xauth
          python3-crcmod fdisk gdisk liblnk-utils libcurl4-openssl-dev python3-aiosmtpd
          python3-prometheus-client openssl dpkg-dev file librsvg2-bin
          prometheus)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "missing Debian packages: ${missing[*]} (run as root or install them)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
