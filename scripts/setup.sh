#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the application need, when any is missing.
# Further packages named as arguments (a script's own tools) are installed the same way.
set -euo pipefail
packages=(
  build-essential clang lld libclang-rt-14-dev cmake ninja-build ccache pkg-config git openssl
  libsqlite3-dev libsqlitecpp-dev libssl-dev libcurl4-openssl-dev nlohmann-json3-dev
  libminizip-dev zlib1g-dev libplist-dev libplist++-dev libcpp-httplib-dev
  libcairo2-dev libpango1.0-dev libpng-dev libjpeg-dev libturbojpeg0-dev libgif-dev fonts-wqy-microhei
  fonts-noto-color-emoji
  libgtest-dev libgmock-dev libbenchmark-dev
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
