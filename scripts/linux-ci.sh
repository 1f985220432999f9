#!/usr/bin/env bash
# The Linux part of CI that runs on every Debian release: the README's test command, each test
# program run alone, the Debian package and its checks, and the tests again under the address and
# undefined-behaviour sanitizers. A test that did not run without saying why fails. .ci/run runs it on this machine
# and, through scripts/debian13.sh ci, in the Debian 13 root.
set -euo pipefail
cd "$(dirname "$0")/.."
release=$(. /etc/os-release && echo "Debian ${VERSION_ID:-?} (${VERSION_CODENAME:-?})")

echo "== $release: tests"
bash scripts/test.sh
bash scripts/unexplained-skips.sh build/default
echo "== $release: each test program alone"
bash scripts/tests-alone.sh build/default

echo "== $release: Debian package"
bash scripts/package.sh

echo "== $release: tests under address and undefined-behaviour sanitizers"
cmake --preset asan ${TARVELO_WERROR:+-DTARVELO_WERROR=$TARVELO_WERROR} >/dev/null
cmake --build --preset asan
ctest --preset asan
bash scripts/unexplained-skips.sh build/asan
