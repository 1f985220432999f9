#!/usr/bin/env bash
# Installs the Debian packages a step needs, or tells how, on Debian 12 (bookworm) or 13 (trixie).
#   deps.sh build|test|package|ci|windows|windows-source
set -euo pipefail

# Only a few names differ by release: the versioned clang tool chain.
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
case "$release" in
    trixie) llvm=19 ;;
    *) llvm=14 ;;
esac

build=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools librsvg2-bin qt6-translations-l10n
       qt6-qpa-plugins libgl-dev fonts-liberation)
test=(libbenchmark-dev xvfb xauth xdotool openbox xclip x11-xkb-utils x11-utils fonts-dejavu-core)
package=(dpkg-dev lintian desktop-file-utils appstream)
ci=("clang-$llvm" "clang-tidy-$llvm" "clang-format-$llvm" "libclang-rt-$llvm-dev")
# The Windows cross-build (scripts/windows.sh): compilers, the host Qt's tools, Wine and NSIS.
windows=(cmake ninja-build g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev qt6-base-dev
         qt6-base-dev-tools librsvg2-bin icoutils qt6-translations-l10n xz-utils wine fonts-wine
         fonts-liberation fonts-dejavu-core nsis zip xvfb xauth)
windows_source=(dpkg-dev)

case "${1:-build}" in
    build) want=("${build[@]}") ;;
    test) want=("${build[@]}" "${test[@]}") ;;
    package) want=("${build[@]}" "${package[@]}") ;;
    ci) want=("${build[@]}" "${test[@]}" "${package[@]}" "${ci[@]}" "${windows[@]}") ;;
    windows) want=("${windows[@]}") ;;
    windows-source) want=("${windows[@]}" "${windows_source[@]}") ;;
    *) echo "usage: $0 build|test|package|ci|windows|windows-source" >&2; exit 2 ;;
esac

missing=()
for pkg in "${want[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
    echo "These packages are missing. Install them and run this command again:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
