#!/usr/bin/env bash
# Sets everything up and runs every test (headless: no display, no sound card needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
(cd "${BUILD:-build}" && ctest --output-on-failure -j "$(nproc)")
# Then the web page, built for the browser and played in headless Chromium.
bash scripts/test-web.sh
