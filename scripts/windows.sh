#!/usr/bin/env bash
# Cross-builds the Windows program on Debian (MinGW-w64) and packs it, installing what it needs:
#   scripts/windows.sh          build/windows/tarvelo-<version>-win64.zip and -win64-setup.exe
#   scripts/windows.sh test     the test suites cross-built and run under Wine
#   scripts/windows.sh dialogs  only the check of the program's file dialogs under Wine
#   scripts/windows.sh qt       only gets the cross Qt
#   scripts/windows.sh configure   only configures build/windows (for scripts/tidy.sh windows)
# The cross Qt (qtbase for MinGW-w64, no ICU, no Svg) is of the same version as the host Qt whose
# tools (moc, rcc, uic) it builds with: 6.4.2 on Debian 12, 6.8.2 on Debian 13 (run it there with
# scripts/debian13.sh windows [test]). It comes from the first of:
#   TARVELO_QT_MINGW            an installed prefix;
#   /opt/qt6-mingw-w64          already unpacked there, if of that version;
#   the prebuilt archive        TARVELO_QT_ARCHIVE, or shared/windows/ beside the checkout or
#                               beside the folder that holds it (a worktree), unpacked at
#                               /opt/qt6-mingw-w64 (its CMake files name that prefix);
#   a build from source         Debian's own qt6-base source package, configured as the archive was,
#                               cached in TARVELO_CACHE (default ~/.cache/tarvelo-windows) so that a
#                               second run does not build it again. TARVELO_QT_FROM_SOURCE=1 takes
#                               this way even when a prebuilt Qt is at hand; TARVELO_QT_JOBS sets its
#                               parallel jobs (default: every core).
set -euo pipefail

# The host Qt's version, as its tools package gives it (6.8.2+dfsg-9 -> 6.8.2).
host_qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null | sed 's/[+~-].*//')
qt_archive_name=qt6-mingw-w64-${host_qt_version}.tar.xz
opt_prefix=/opt/qt6-mingw-w64
cache=${TARVELO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvelo-windows}

# The same configure line as the prebuilt archive's: a shared release qtbase with the Windows
# platform plugin and style, host tools from Debian's Qt, and nothing the program does not use.
build_qt_from_source() {
    local prefix=$cache/qt6-mingw-w64
    [ -e "$prefix/.built" ] && { echo "$prefix"; return; }
    bash scripts/deps.sh windows-source >&2
    add_source_entries >&2
    rm -rf "$cache/source" "$cache/build" "$prefix"
    mkdir -p "$cache/source" "$cache/build" "$prefix"
    (cd "$cache/source" && apt-get source -qq qt6-base) >&2
    local qtbase
    qtbase=$(find "$cache/source" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
    # Qt's CMake files remember the toolchain file by its path: keep it inside the prefix.
    cp "$checkout/cmake/mingw-w64-x86_64.cmake" "$prefix/"
    (
        cd "$cache/build"
        "$qtbase/configure" -prefix "$prefix" -release -shared -nomake examples -nomake tests \
            -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32- -qt-host-path /usr \
            -no-opengl -no-dbus -no-icu -no-feature-network -no-feature-sql -no-feature-printsupport \
            -no-feature-concurrent -no-feature-xml -no-feature-tabletevent \
            -no-feature-androiddeployqt -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz \
            -qt-freetype -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake" \
            -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
        cmake --build . --parallel "${TARVELO_QT_JOBS:-$(nproc)}"
        cmake --install .
    ) >&2
    x86_64-w64-mingw32-strip --strip-unneeded "$prefix"/bin/*.dll "$prefix"/plugins/*/*.dll
    rm -rf "$cache/source" "$cache/build"
    touch "$prefix/.built"
    echo "$prefix"
}

# apt-get source needs deb-src entries: the same archives as the deb entries.
add_source_entries() {
    if grep -rqs -e '^Types:.*deb-src' -e '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return
    fi
    [ "$(id -u)" -eq 0 ] || { echo "add a deb-src entry to the apt sources, then run again" >&2; exit 1; }
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            >/etc/apt/sources.list.d/tarvelo-deb-src.sources
    else
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >/etc/apt/sources.list.d/tarvelo-deb-src.list
    fi
    apt-get update -qq
}

find_qt_archive() {
    local candidate
    for candidate in "${TARVELO_QT_ARCHIVE:-}" "$checkout/../shared/windows/$qt_archive_name" \
        "$checkout/../../shared/windows/$qt_archive_name"; do
        [ -n "$candidate" ] && [ -f "$candidate" ] && { realpath "$candidate"; return; }
    done
    return 0
}

prefix_qt_version() {
    cat "$1"/lib/cmake/Qt6/Qt6ConfigVersion*.cmake 2>/dev/null |
        sed -n 's/^ *set(PACKAGE_VERSION "\([0-9.]*\)").*/\1/p' | head -n1
}

# Prints the prefix of the cross Qt, getting it first if need be.
cross_qt() {
    if [ -n "${TARVELO_QT_MINGW:-}" ]; then
        echo "$TARVELO_QT_MINGW"
    elif [ "${TARVELO_QT_FROM_SOURCE:-0}" = 1 ]; then
        build_qt_from_source
    elif [ -e "$opt_prefix/bin/qt-cmake" ] && [ "$(prefix_qt_version "$opt_prefix")" = "$host_qt_version" ]; then
        echo "$opt_prefix"
    elif [ -e "$opt_prefix/bin/qt-cmake" ]; then
        echo "$opt_prefix holds Qt $(prefix_qt_version "$opt_prefix"), the host tools are $host_qt_version:" \
            "set TARVELO_QT_MINGW, or build in a root of the matching release" >&2
        exit 1
    else
        local archive
        archive=$(find_qt_archive)
        if [ -n "$archive" ]; then
            echo "Unpacking $archive at $opt_prefix" >&2
            tar -xJf "$archive" -C "$(dirname "$opt_prefix")"
            echo "$opt_prefix"
        else
            echo "No prebuilt Qt for MinGW-w64: building it from source into $cache" >&2
            build_qt_from_source
        fi
    fi
}


# The MinGW run-time DLLs: GCC's own (12-posix on Debian 12, 14-posix on Debian 13) and
# winpthread. Known once the compilers are installed.
find_mingw_dlls() {
    gcc_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
    mingw_dlls=("$gcc_dlls" /usr/x86_64-w64-mingw32/lib)
}

# The DLLs a Windows program or DLL imports that come with Qt or MinGW, and theirs in turn;
# the system's own (KERNEL32, msvcrt, ...) are not carried.
carried_dlls() {
    local pending=("$@") seen=" " file name dir
    while [ ${#pending[@]} -gt 0 ]; do
        file=${pending[0]}
        pending=("${pending[@]:1}")
        for name in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
            for dir in "$qt/bin" "${mingw_dlls[@]}"; do
                if [ -f "$dir/$name" ] && [[ "$seen" != *" $dir/$name "* ]]; then
                    seen+="$dir/$name "
                    pending+=("$dir/$name")
                fi
            done
        done
    done
    echo "$seen"
}

configure_windows() {
    local tests=$1
    shift
    cmake --preset windows -DTARVELO_QT_MINGW="$qt" -DTARVELO_TESTS="$tests" \
        ${TARVELO_WERROR:+-DTARVELO_WERROR=$TARVELO_WERROR} "$@" >/dev/null
}

# The Windows style plugin: Qt 6.8 names it qmodernwindowsstyle (the Windows 11 look, falling
# back to the Vista look on older Windows); Qt 6.4 has qwindowsvistastyle.
style_plugin() {
    local name
    for name in qmodernwindowsstyle qwindowsvistastyle; do
        [ -f "$qt/plugins/styles/$name.dll" ] && { echo "$name.dll"; return; }
    done
    echo "no Windows style plugin in $qt/plugins/styles" >&2
    exit 1
}

# The portable folder: the program and its console companion (tarvelo.com), the DLLs it needs, the Windows platform plugin and style,
# qt.conf that points the toolkit at them, and the toolkit's Russian texts.
stage_portable() {
    local out=$1 program=build/windows/src/app/tarvelo.exe style
    local companion=build/windows/src/app/tarvelo.com
    style=$(style_plugin)
    rm -rf "$out"
    mkdir -p "$out/platforms" "$out/styles" "$out/translations"
    cp "$program" "$companion" "$out/"
    cp "$qt/plugins/platforms/qwindows.dll" "$out/platforms/"
    cp "$qt/plugins/styles/$style" "$out/styles/"
    # shellcheck disable=SC2046
    cp $(carried_dlls "$program" "$out/platforms/qwindows.dll" "$out/styles/$style") "$out/"
    # MinGW's DLLs come with their symbols; the program has none to lose.
    x86_64-w64-mingw32-strip --strip-unneeded "$out"/*.dll "$out/tarvelo.exe" "$out/tarvelo.com"
    cp /usr/share/qt6/translations/qtbase_ru.qm "$out/translations/"
    printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$out/qt.conf"
}


# The installer's uninstaller removes exactly the files of the portable folder.
installed_files() {
    local stage=$1 file dir
    (cd "$stage" && find . -type f | sort) | while read -r file; do
        file=${file#./}
        echo "    Delete \"\$INSTDIR\\${file//\//\\}\""
    done
    (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r dir; do
        dir=${dir#./}
        echo "    RMDir \"\$INSTDIR\\${dir//\//\\}\""
    done
}

# The installer of the portable folder staged in $1, written to $2.
make_installer() {
    local stage=$1 setup=$2
    installed_files "$stage/tarvelo" >"$stage/files.nsh"
    makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$checkout/$stage/tarvelo" \
        -DICON="$checkout/build/windows/src/app/icons/tarvelo.ico" -DFILES="$checkout/$stage/files.nsh" \
        -DOUTFILE="$checkout/$setup" data/windows/installer.nsi
}

build_packages() {
    configure_windows OFF
    cmake --build --preset windows
    local stage=build/windows/package
    rm -rf "$stage"
    stage_portable "$stage/tarvelo"
    local zip_file=build/windows/tarvelo-$version-win64.zip
    rm -f "$zip_file"
    (cd "$stage" && zip -q -r -9 -X "$checkout/$zip_file" tarvelo)
    local setup=build/windows/tarvelo-$version-win64-setup.exe
    make_installer "$stage" "$setup"
    ls -l "$zip_file" "$setup"
}

# The installer as a user meets it under Wine: it installs into an ASCII folder with a Cyrillic
# shortcut name and its size in the programs list, refuses (exit code 2) to install or uninstall
# while Тарвело runs, and its uninstaller leaves nothing of what it installed.
check_installer() {
    local stage=build/windows/package-check setup=build/windows/package-check/tarvelo-check.exe
    rm -rf "$stage"
    stage_portable "$stage/tarvelo"
    make_installer "$stage" "$setup"
    local local_data programs folder shortcut key status=0 failures=0
    local_data=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% </dev/null 2>/dev/null | tr -d '\r')")
    programs=$(winepath -u "$(wine cmd /c echo %APPDATA% </dev/null 2>/dev/null | tr -d '\r')")
    folder=$local_data/Programs/Tarvelo
    shortcut="$programs/Microsoft/Windows/Start Menu/Programs/Тарвело.lnk"
    key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\tarvelo'
    check() { if eval "$2"; then echo "ok - installer: $1"; else echo "not ok - installer: $1"; failures=$((failures + 1)); fi; }
    wine "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
    check "installs silently" '[ $status -eq 0 ] && [ -f "$folder/tarvelo.exe" ] && [ -f "$folder/tarvelo.com" ]'
    check "the shortcut has the Cyrillic name and an ASCII target" \
        '[ -f "$shortcut" ] && grep -aq "Programs.Tarvelo.tarvelo.exe" "$shortcut"'
    check "the programs list shows the size" \
        'wine reg query "$key" /v EstimatedSize </dev/null 2>/dev/null | tr -d "\r" | grep -Eq "EstimatedSize.*0x0*[1-9a-f]"'
    # The installed program running, with no display: the tests' platform, for a while beside it.
    cp "$qt/plugins/platforms/qoffscreen.dll" "$folder/platforms/"
    wine "$folder/tarvelo.exe" </dev/null >/dev/null 2>&1 &
    local running=$!
    sleep 3
    status=0
    wine "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
    check "installing over the running program stops with exit code 2" '[ $status -eq 2 ]'
    status=0
    wine "$folder/uninstall.exe" /S _?="$(winepath -w "$folder")" </dev/null >/dev/null 2>&1 || status=$?
    check "uninstalling while it runs stops with exit code 2 and removes nothing" \
        '[ $status -eq 2 ] && [ -f "$folder/tarvelo.exe" ] && [ -f "$folder/Qt6Core.dll" ]'
    kill "$running" 2>/dev/null || true
    wait "$running" 2>/dev/null || true
    rm -f "$folder/platforms/qoffscreen.dll"
    status=0
    wine "$folder/uninstall.exe" /S _?="$(winepath -w "$folder")" </dev/null >/dev/null 2>&1 || status=$?
    # Run in place (_?=), the uninstaller cannot remove itself: that is the only file left.
    rm -f "$folder/uninstall.exe"
    rmdir "$folder" 2>/dev/null || true
    check "the uninstaller removes every file it installed" \
        '[ $status -eq 0 ] && [ ! -e "$folder" ] && [ ! -e "$shortcut" ]'
    check "and its entry in the programs list" '! wine reg query "$key" </dev/null >/dev/null 2>&1'
    [ $failures -eq 0 ]
}

# A Wine prefix of the build's own, with the fonts Debian's Wine does not load by itself.
wine_prefix() {
    export WINEPREFIX=$checkout/build/windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -e "$WINEPREFIX/system.reg" ]; then
        wineboot --init >/dev/null 2>&1
        wineserver -w
    fi
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/{tahoma,tahomabd,ms_sans_serif}.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
}

# The settings-change message broadcast (HWND_BROADCAST) to native windows in a virtual screen,
# on the Windows platform. Wine's desktop takes its display from the first program of a server:
# this runs with a server of its own, after the others.
check_settings_broadcast() {
    wineserver -w
    local status=0
    WINEQT_QPA_PLATFORM=windows xvfb-run -a wine build/windows/tests/platform/test_regionalsettingswatch.exe \
        -platform windows -o -,tap </dev/null 2>/dev/null | grep -E '^(not )?ok ' | sed 's/^/broadcast: /' ||
        status=$?
    wineserver -k 2>/dev/null || true
    return $status
}

# Windows' own file dialogs of the program, driven in a virtual screen (a Wine server of its own,
# as for the broadcast check).
check_file_dialogs() {
    local stage=build/windows/package-dialogs
    rm -rf "$stage"
    stage_portable "$stage/tarvelo"
    bash tests/e2e/windows-dialogs.sh "$stage/tarvelo"
}

# The test suites, cross-built and run under Wine on the offscreen platform. Wine passes no QT_*
# variable to a program: WINEQT_* reaches it as QT_*.
run_tests() {
    configure_windows ON -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/wine
    cmake --build --preset windows
    wine_prefix
    local z=Z:
    export WINEPATH="$z${qt//\//\\}\\bin;$z${gcc_dlls//\//\\};${z}\\usr\\x86_64-w64-mingw32\\lib"
    # The offscreen platform reads the fonts of one folder: the designed face ("MS Sans Serif",
    # Wine's), the fallback the Linux package depends on, and DejaVu (the tests with DejaVu Sans
    # alone name their own folder).
    local fonts=$checkout/build/windows/fonts
    rm -rf "$fonts"
    mkdir -p "$fonts"
    ln -s /usr/share/fonts/truetype/liberation/*.ttf /usr/share/fonts/truetype/dejavu/*.ttf \
        /usr/share/wine/fonts/{ms_sans_serif,tahoma,tahomabd}.ttf "$fonts/"
    # A desktop-sized screen, as in the Linux tests (the path without its drive: a colon parts
    # the platform's arguments).
    export WINEQT_QPA_PLATFORM=offscreen:configfile=$checkout/tests/support/screens/1920x1080.json
    export WINEQT_QPA_FONTDIR=$z$fonts
    # One Wine server for every test, instead of one started and stopped for each.
    wineserver -p </dev/null >/dev/null 2>&1 || true # one may be running already
    # Wine's own services start with the first program and would keep that program's output
    # open, and ctest waiting for it: start them here, with no output to hold.
    wine cmd /c exit </dev/null >/dev/null 2>&1
    local status=0
    ctest --preset windows "$@" || status=$?
    [ $# -gt 0 ] || check_installer || status=1
    wineserver -k || true
    [ $# -gt 0 ] || check_settings_broadcast || status=1
    [ $# -gt 0 ] || check_file_dialogs || status=1
    [ $status -ne 0 ] && return $status
    bash scripts/unexplained-skips.sh build/windows
}

main() {
    cd "$(dirname "$0")/.."
    checkout=$(pwd)
    mode=${1:-build}
    case "$mode" in
        build | test | dialogs | qt | configure) ;;
        *) echo "usage: $0 [build|test|dialogs|qt|configure]" >&2; exit 2 ;;
    esac
    [ $# -gt 0 ] && shift
    bash scripts/deps.sh windows
    find_mingw_dlls
    qt=$(cross_qt)
    echo "Qt for MinGW-w64: $qt"
    version=$(sed -n 's/^project(tarvelo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    case "$mode" in
        build) build_packages ;;
        test) run_tests "$@" ;;
        dialogs) cmake --build --preset windows && wine_prefix && check_file_dialogs ;;
        configure) configure_windows OFF ;;
    esac
}

# The whole file is read before anything runs, so that editing it meanwhile changes nothing.
main "$@"
exit
