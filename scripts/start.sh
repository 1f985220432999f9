#!/usr/bin/env bash
# Builds the program (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build
# A build folder of its own, so that the test build's settings are never touched.
cmake --preset program >/dev/null
cmake --build --preset program --target tarvelo
exec ./build/program/src/app/tarvelo
