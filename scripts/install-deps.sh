#!/usr/bin/env bash
# Installs what building, testing and running need, from Debian's packages.
# Does nothing (and needs no root) when everything is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make
  libsqlcipher-dev sqlcipher libssl-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl1-mesa-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core
  desktop-file-utils dpkg-dev poppler-utils lintian
  clang libclang-rt-14-dev llvm-14
  ccache tzdata libfaketime
  postgresql postgresql-client libpq-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
