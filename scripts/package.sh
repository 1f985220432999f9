#!/usr/bin/env bash
# Builds the Debian package from the default build tree and checks it as Debian and the desktops
# read it: lintian, desktop-file-validate on the menu entry and appstreamcli on the installed
# tree. Any error or warning fails the run. Prints the path of the package.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh package

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# cpack builds what the package holds first.
cmake --preset default >/dev/null
rm -f build/default/tarvelo_*.deb
(cd build/default && cpack -G DEB) >"$tree.log" 2>&1 || { cat "$tree.log"; rm -f "$tree.log"; exit 1; }
rm -f "$tree.log"
deb=$(realpath build/default/tarvelo_*.deb)
dpkg-deb -x "$deb" "$tree"

status=0
echo "lintian:"
# Informational tags are shown too; only errors and warnings fail.
lintian --fail-on error,warning --display-info "$deb" || status=1
echo "desktop-file-validate:"
desktop-file-validate "$tree/usr/share/applications/tarvelo.desktop" || status=1
echo "appstreamcli validate-tree:"
# The program has no web site: the record names no homepage, and only that finding is let pass
# (AppStream 1.0 warns of it; older versions neither warn nor know the tag).
homepage=()
appstreamcli --version | grep -q 'version: 0\.' || homepage=(--override=url-homepage-missing=info)
appstreamcli validate-tree --no-net --pedantic "${homepage[@]}" "$tree" || status=1

[ $status -eq 0 ] || { echo "package checks: findings above" >&2; exit 1; }
echo "package checks: clean ($deb)"
