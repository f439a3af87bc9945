#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the app need, skipping what is there.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git clang clang-format llvm libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcurl4-openssl-dev rapidjson-dev libminizip-dev zlib1g-dev libssl-dev
  libcpp-httplib-dev libsqlite3-dev libpq-dev postgresql libtinyxml2-dev
  libcairo2-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core openjdk-17-jdk-headless zip unzip xauth curl
  chromium
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
