#!/usr/bin/env bash
# The console companion as cmd runs it under Wine: it waits, prints, redirects, pipes and sets
# %errorlevel%, where the program with windows returns at once and prints nowhere.
#   console-companion.sh <folder of tarvelo.com and tarvelo.exe> <version>
set -uo pipefail
folder=$(winepath -w "$1" 2>/dev/null)
version=$2
failures=0

# Runs a command line (%errorlevel% would be read before the line runs: "if errorlevel" is read
# after) in cmd, in the program's folder, and prints what cmd printed (CR LF to LF).
in_cmd() {
    wine cmd /c "cd /d $folder & $1" </dev/null 2>/dev/null | tr -d '\r'
}

expect() {
    local name=$1 wanted=$2 got=$3
    if [[ "$got" == *"$wanted"* ]]; then
        echo "ok - $name"
    else
        echo "not ok - $name: wanted \"$wanted\" in \"$got\""
        failures=$((failures + 1))
    fi
}

# An interactive cmd waits only for a console program, and gives only it the console's streams.
subsystem() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^Subsystem[[:space:]]*//p'; }
expect "the companion is a console program" "Windows CUI" "$(subsystem "$1/tarvelo.com")"
expect "the program with windows is not" "Windows GUI" "$(subsystem "$1/tarvelo.exe")"

out='%TEMP%\tarvelo-console-check.txt'
expect "the version printed before the prompt goes on" "tarvelo $version
after" "$(in_cmd "tarvelo -v & echo after")"
expect "a wrong option sets the error level" "level 1" "$(in_cmd "tarvelo --bogus & if errorlevel 1 (echo level 1) else (echo level 0)")"
expect "the version sets no error level" "level 0" "$(in_cmd "tarvelo -v & if errorlevel 1 (echo level 1) else (echo level 0)")"
expect "redirected to a file" "tarvelo $version" "$(in_cmd "tarvelo -v > $out & type $out & del $out")"
expect "through a pipe" "tarvelo $version" "$(in_cmd "tarvelo -v | more")"
expect "the help through a pipe" "--export-csv" "$(in_cmd "tarvelo --help | more")"
# The faults go to standard error, which 2>&1 joins to the pipe.
expect "a fault on standard error" "bogus" "$(in_cmd "tarvelo --bogus 2>&1 | more")"
exit $((failures > 0))
