#!/usr/bin/env bash
# Runs a step of this checkout in a Debian 13 (trixie) root, which has Qt 6.8, GCC 14 and
# appstreamcli 1.0 where this machine may have Debian 12's:
#   scripts/debian13.sh test       the README's test command
#   scripts/debian13.sh package    the Debian package and its checks
#   scripts/debian13.sh install    that package installed into a second, fresh root and started
#   scripts/debian13.sh windows [test]   the Windows program against the cross Qt 6.8.2
#   scripts/debian13.sh ci         scripts/linux-ci.sh (tests, package, sanitizers), then the
#                                  Windows program with Qt 6.8.2, packed and tested under Wine
#   scripts/debian13.sh shell      a shell there
#   scripts/debian13.sh run CMD... any command, in the checkout's copy
# What a step made (the package, the Windows zip and installer) is copied into build/debian13/.
# The root is made once with mmdebstrap from the mirror apt uses here and kept in
# TARVELO_DEBIAN13 (default ${XDG_CACHE_HOME:-~/.cache}/tarvelo-debian13); the packages each step
# needs are installed there by scripts/deps.sh, as on a fresh Debian 13 machine. The checkout is
# copied to /srv/tarvelo in it (its own build folders stay there between runs) and the shared
# folder beside the checkout, if any, is bound at /srv/shared. Needs root (mount, chroot).
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$(pwd)
root=${TARVELO_DEBIAN13:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvelo-debian13}

[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (it makes and enters a chroot)" >&2; exit 1; }

# The first archive apt reads here, in the deb822 sources or the one-line list.
mirror() {
    local uri
    uri=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/*.sources \
        2>/dev/null | grep -v -- '-security' | head -n1)
    [ -n "$uri" ] || uri=$(awk '$1 == "deb" && $2 !~ /^\[/ && $2 !~ /security/ { print $2; exit }' \
        /etc/apt/sources.list 2>/dev/null)
    echo "${uri:-http://deb.debian.org/debian}"
}

# The security archive beside it: the same host's debian-security.
security_mirror() {
    local uri
    uri=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*-security[^[:space:]]*\).*/\1/p' \
        /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1)
    echo "${uri:-$(dirname "$(mirror)")/debian-security}"
}

# Makes a root at the given folder, once.
make_root() {
    local root=$1
    [ -e "$root/.made" ] && return
    command -v mmdebstrap >/dev/null || {
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap
    }
    local uri security
    uri=$(mirror)
    security=$(security_mirror)
    echo "Making the Debian 13 root in $root from $uri"
    rm -rf "$root"
    mkdir -p "$(dirname "$root")"
    mmdebstrap --quiet --variant=apt --include=ca-certificates trixie "$root" \
        "deb $uri trixie main" "deb $uri trixie-updates main" "deb $security trixie-security main"
    touch "$root/.made"
}

# The checkout as it is now, uncommitted changes included; build folders are the root's own.
# Files are compared by content, and a changed one is stamped with the time of the copy, so
# that the build there sees every change however the two clocks of edits and builds interleave.
copy_checkout() {
    command -v rsync >/dev/null || {
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends rsync
    }
    mkdir -p "$root/srv/tarvelo"
    rsync -r --links --checksum --delete --exclude=/build/ --exclude=/.git "$checkout/" \
        "$root/srv/tarvelo/"
}

shared_folder() {
    local candidate
    for candidate in "$checkout/../shared" "$checkout/../../shared"; do
        [ -d "$candidate/windows" ] && { realpath "$candidate"; return; }
    done
    return 0
}

# Runs a command in the given root. Mounts live in a namespace of their own and go when the
# command ends, however it ends.
in_root() {
    local root=$1 shared
    shift
    shared=$(shared_folder)
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mkdir -p "$root/srv/shared"
    unshare --mount --propagation private -- bash -c '
        set -e
        root=$1 shared=$2
        shift 2
        mount --rbind /proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mount --rbind /sys "$root/sys"
        mount -t tmpfs tmpfs "$root/tmp"
        [ -z "$shared" ] || mount --bind -o ro "$shared" "$root/srv/shared"
        exec chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin CI="${CI:-}" \
            TARVELO_WERROR="${TARVELO_WERROR:-}" \
            bash -c "cd /srv/tarvelo 2>/dev/null || cd /srv; exec \"\$@\"" bash "$@"
    ' bash "$root" "$shared" "$@"
}

# The package as a user gets it: installed with apt into a second, fresh root (made anew and
# removed after), then started by a new user there in a virtual X screen for a few seconds; any
# output on standard error fails.
install_check() {
    local deb
    fresh=$root-install
    deb=$(ls -t build/debian13/tarvelo_*~deb13_amd64.deb 2>/dev/null | head -n1)
    [ -n "$deb" ] || { echo "no package in build/debian13/: run $0 package first" >&2; exit 1; }
    rm -rf "$fresh"
    trap 'rm -rf "$fresh"' EXIT
    make_root "$fresh"
    cp "$deb" "$fresh/srv/"
    in_root "$fresh" bash -c '
        set -e
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends ./"$1" xvfb xauth passwd >/dev/null
        useradd --create-home tester
        status=0
        su tester -c "cd ~ && xvfb-run -a timeout 5 tarvelo 2>/tmp/tarvelo.err" || status=$?
        echo "started as a new user; ended by the timeout: $([ $status -eq 124 ] && echo yes || echo "no, status $status")"
        if [ -s /tmp/tarvelo.err ]; then echo "standard error:"; cat /tmp/tarvelo.err; exit 1; fi
        [ $status -eq 124 ] && echo "standard error: empty"
    ' bash "$(basename "$deb")"
}

step=${1:-shell}
[ $# -gt 0 ] && shift
case "$step" in
    test) command=(bash scripts/test.sh) ;;
    package) command=(bash scripts/package.sh) ;;
    windows) command=(bash scripts/windows.sh "$@") ;;
    ci) command=(bash -c 'bash scripts/linux-ci.sh && echo "== Debian 13: Windows, Qt 6.8" &&
        bash scripts/windows.sh && bash scripts/windows.sh test') ;;
    shell) command=(bash -l) ;;
    run) command=("$@") ;;
    install) install_check; exit ;;
    *) echo "usage: $0 test|package|install|windows [test]|ci|shell|run CMD..." >&2; exit 2 ;;
esac
make_root "$root"
copy_checkout
status=0
in_root "$root" "${command[@]}" || status=$?
# What was made there, here: the Debian package, the Windows zip and installer.
mkdir -p build/debian13
for made in "$root"/srv/tarvelo/build/default/tarvelo_*~deb13_amd64.deb \
    "$root"/srv/tarvelo/build/windows/tarvelo-*-win64.zip \
    "$root"/srv/tarvelo/build/windows/tarvelo-*-win64-setup.exe; do
    [ -f "$made" ] && cp "$made" build/debian13/
done
exit $status
