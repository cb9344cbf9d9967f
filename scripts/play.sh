#!/usr/bin/env bash
# Sets everything up and plays the game in a window. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec "./${BUILD:-build}/lilyhop" "$@"
