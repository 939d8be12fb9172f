#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent; run as root (or with sudo available) on a fresh Debian machine.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-dev
  qt6-base-dev qt6-multimedia-dev qt6-translations-l10n libgl-dev
  libsqlite3-dev sqlite3 libsodium-dev libcups2-dev cups-daemon cups-client
  libgtest-dev libgmock-dev libbenchmark-dev
  libzint-dev zlib1g-dev fonts-urw-base35 fonts-dejavu-core fonts-dejavu-extra libzbar-dev libdmtx-dev
  postgresql libpq-dev openssl
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
