#!/usr/bin/env bash
# Set-up, build and every test: the normal build, then the model and number tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
export QT_QPA_PLATFORM=offscreen
# Chromium's sandbox cannot start as root; Qt WebEngine exits unless it is turned off.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300
scripts/setup.sh build-asan -DVELMORIN_SANITIZE=ON -DVELMORIN_MODEL_ONLY=ON
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 300
