#!/usr/bin/env bash
# Installs every Debian/Ubuntu package the build, the program and the tests need.
# Skips apt entirely when all of them are already present.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlcipher-dev sqlcipher
  libqrencode-dev libzint-dev libxlsxwriter-dev libsodium-dev
  libfmt-dev nlohmann-json3-dev zlib1g-dev libcurl4-openssl-dev xdg-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils zbar-tools unzip
  xvfb openbox libxcb-cursor0
  fonts-noto-core fonts-crosextra-carlito fonts-liberation2
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
