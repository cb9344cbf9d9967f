#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, only those that are missing.
# Safe to run again and again: when everything is present it does nothing and touches no network.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core
  libbox2d-dev libopenal-dev libopenal-data
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libcli11-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
)

source "$(dirname "$0")/apt.sh"
mapfile -t missing < <(missing_packages "${packages[@]}")
apt_install "${missing[@]}"
