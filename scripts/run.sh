#!/usr/bin/env bash
# Set-up, build and start Velmorin (or Tessavin: scripts/run.sh Tessavin).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
prog=${1:-Velmorin}
if [ "$prog" = Velmorin ] && [ ! -e build/converter/Unit.XML ]; then
  cp examples/Unit.XML build/converter/Unit.XML
fi
# Chromium's sandbox cannot start as root; Qt WebEngine exits unless it is turned off.
if [ "$prog" = Tessavin ] && [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
case "$prog" in
  Velmorin) exec build/converter/Velmorin ;;
  Tessavin) exec build/news/Tessavin ;;
  *) echo "usage: scripts/run.sh [Velmorin|Tessavin]" >&2; exit 2 ;;
esac
