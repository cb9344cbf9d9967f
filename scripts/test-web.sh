#!/usr/bin/env bash
# Builds the web page (scripts/web.sh) and plays it in Debian's headless Chromium (tests/web):
# it loads without an error, draws, takes a drag, keeps a save across a reload, asks for the
# month under the same rules as the desktop, and keeps up with the browser's frames.
set -euo pipefail
cd "$(dirname "$0")/.."

# The page under test asks a month host of its own, which the test answers (nothing leaves the
# machine).
LILYHOP_MONTH_HOST=month.lilyhop.test bash scripts/web.sh

# Looked for as commands, not packages: a Node.js that did not come from Debian serves as well.
source scripts/apt.sh
need=()
command -v chromium >/dev/null 2>&1 || need+=(chromium)
command -v node >/dev/null 2>&1 || need+=(nodejs)
command -v npm >/dev/null 2>&1 || need+=(npm)
apt_install "${need[@]}"

cd tests/web
# puppeteer-core only drives a browser; it downloads none.
if [ ! -d node_modules/puppeteer-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
LILYHOP_CHROMIUM="$(command -v chromium)" node --test page.test.js
