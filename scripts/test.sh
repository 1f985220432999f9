#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
cmake --preset default -DTARVELO_TESTS=ON -DTARVELO_BENCH=ON ${TARVELO_WERROR:+-DTARVELO_WERROR=$TARVELO_WERROR}
cmake --build --preset default
ctest --preset default
