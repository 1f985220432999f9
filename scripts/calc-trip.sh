#!/usr/bin/env bash
# Takes a ticket list with cells that spreadsheets change (formula triggers, leading zeros,
# number-like texts, blanks, quotes, separators, milliseconds) through LibreOffice Calc and back,
# opened as the README says (every column Text), and tells whether every ticket came back. Then
# the same trip with Calc's default column types, to show what that way changes.
#
# Needs LibreOffice Calc (Debian: apt-get install libreoffice-calc-nogui; too large for CI) and a
# built program: scripts/calc-trip.sh [path/to/tarvelo], by default build/default/src/app/tarvelo.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/default/src/app/tarvelo}")
command -v soffice >/dev/null || { echo "calc-trip: needs LibreOffice Calc (soffice)" >&2; exit 2; }
[ -x "$program" ] || { echo "calc-trip: no program at $program; build it first" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d /tmp/calc-trip.XXXXXX)
if [ -n "${KEEP:-}" ]; then echo "calc-trip: files kept in $work"; else trap 'rm -rf "$work"' EXIT; fi
calc() { soffice -env:UserInstallation="file://$work/profile" --headless "$@" >/dev/null 2>&1; }

# The hostile list, made through the import so that it is what the editor could hold; <TAB>
# stands for a tab. A "'" before a formula trigger or a "'" is the table's mark, not the text.
sed 's/<TAB>/\t/g; s/$/\r/' >"$work/start.csv" <<'TABLE'
Рейс;Дата;Откуда;Куда;Авиакомпания;Класс
1;2016-06-15 12:53:01.756;'=1+1;'+7900 123-45-67;Эмирейтс;Первый
2;2016-06-15 00:00:00.001;'-5;'@SUM(A1);Катар Эйрвейз;Бизнес
3;1901-02-03 23:59:59.999;0123;1e5;Финнэйр;Эконом
4;2024-03-03 13:05:00.000;" padded ";"a;b";Эмирейтс;Эконом-премиум
5;2024-03-03 13:05:00.500;"say ""hi""";''quoted;Эмирейтс;Первый
6;0001-01-01 00:00:00.000;1.5;12:30;Эмирейтс;Первый
7;9999-12-31 23:59:59.999;'<TAB>=tab;TRUE;Эмирейтс;Первый
8;2000-01-01 00:00:00.000;3/4;1,5;Эмирейтс;Первый
9;2000-01-02 00:00:00.000;'x;Москва;Эмирейтс;Первый
TABLE
"$program" --import-csv "$work/start.csv" "$work/tickets.txt"
"$program" --export-csv "$work/tickets.txt" "$work/tickets.csv"

# Every one of the six columns Text (format 2), separator ";", quote '"', UTF-8 (76).
text_columns='59,34,76,1,1/2/2/2/3/2/4/2/5/2/6/2'
calc_csv='csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,false,false'

# trip NAME IMPORT-OPTIONS [ods]: the table opened in Calc and saved as a table again, in one
# go or by way of a saved .ods document; then imported and compared with the ticket file.
trip() {
    local folder="$work/$1"
    mkdir -p "$folder/in"
    cp "$work/tickets.csv" "$folder/in/tickets.csv"
    if [ "${3:-}" = ods ]; then
        calc --infilter="CSV:$2" --convert-to ods --outdir "$folder/in" "$folder/in/tickets.csv"
        calc --convert-to "$calc_csv" --outdir "$folder" "$folder/in/tickets.ods"
    else
        calc --infilter="CSV:$2" --convert-to "$calc_csv" --outdir "$folder" "$folder/in/tickets.csv"
    fi
    if "$program" --import-csv "$folder/tickets.csv" "$folder/back.txt" 2>"$folder/errors" &&
        cmp -s "$work/tickets.txt" "$folder/back.txt"; then
        echo "$1: every ticket came back unchanged"
        return 0
    fi
    if [ -e "$folder/back.txt" ]; then
        echo "$1: the tickets came back changed (ticket file lines, before < > after):"
        diff <(iconv -f cp1251 -t utf-8 "$work/tickets.txt") \
            <(iconv -f cp1251 -t utf-8 "$folder/back.txt") | sed 's/^/    /' || true
    else
        echo "$1: the import refused the table:"
        sed 's/^/    /' "$folder/errors"
    fi
    return 1
}
status=0
trip "every column Text, saved as CSV" "$text_columns" || status=1
# Calc keeps no tab inside a cell in its own documents: a point with a tab loses it there.
trip "every column Text, by way of .ods" "$text_columns" ods || true
trip "Calc's default columns, saved as CSV" '59,34,76,1' || true
exit $status
