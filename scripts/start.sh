#!/usr/bin/env bash
# Builds the program (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build
cmake --preset default -DTARVELO_TESTS=OFF -DTARVELO_BENCH=OFF >/dev/null
cmake --build --preset default --target tarvelo
exec ./build/default/src/app/tarvelo
