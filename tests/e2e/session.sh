# Shared by the end-to-end scripts (sourced): the tools they need, a private home for the program
# and the leak checker's suppressions.

# Ends the script as skipped (77) when a tool of $2... is missing; $1 says what to install.
require_tools() {
    local hint=$1 tool
    shift
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (apt-get install $hint)"
            exit 77
        fi
    done
}

# A home, configuration and runtime folder of the program's own under the work folder $1.
private_home() {
    local work=$1
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
    export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# Under the leak checker: libdbus, which the xcb platform loads, keeps a buffer to the end of the
# process, and Qt 6.8's desktop services object (with the objects it holds) is never freed. Adds
# those to whatever suppressions the caller gave, in a file under the work folder $1; whole
# stacks, so that the objects it holds are known by it too (Qt's libraries have no frame pointers).
leak_suppressions() {
    local work=$1 supp
    [ -n "${LSAN_OPTIONS:-}${ASAN_OPTIONS:-}" ] || return 0
    supp=$work/lsan.supp
    if [[ ${LSAN_OPTIONS:-} =~ suppressions=([^:]*) ]] && [ -f "${BASH_REMATCH[1]}" ]; then
        cat "${BASH_REMATCH[1]}" >"$supp"
    fi
    printf '%s\n' 'leak:libdbus-1.so' 'leak:QGenericUnixServices' >>"$supp"
    LSAN_OPTIONS=$(printf '%s' "${LSAN_OPTIONS:-}" | sed -E 's/(^|:)suppressions=[^:]*//; s/^://')
    export LSAN_OPTIONS="suppressions=$supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
}
