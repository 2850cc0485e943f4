#!/usr/bin/env bash
# Set-up, build and every test: the normal build through ctest and each test binary run
# whole, then the model and number tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
export QT_QPA_PLATFORM=offscreen
# Chromium's sandbox cannot start as root; Qt WebEngine exits unless it is turned off.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300
# Each test binary whole as well: ctest gives every test case a process of its own, which
# hides a test that leaves something behind for the next one.
for t in $(find build/tests -type f -executable -name 'test_*' | sort); do
  log=$(timeout 600 "$t" 2>&1) || { echo "$log" | tail -n 60; echo "FAILED when run whole: $t" >&2; exit 1; }
  echo "passed whole: $t"
done
scripts/setup.sh build-asan -DVELMORIN_SANITIZE=ON -DVELMORIN_MODEL_ONLY=ON
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 300
