#!/usr/bin/env bash
# Checks that every C++ file in the repository is laid out as the repository's .clang-format says;
# lists those that are not. clang-format -i FILE lays one out.
#   scripts/format-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
    echo "clang-format not found: sudo apt-get install -y clang-format-14" >&2
    exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
unformatted=()
for file in "${files[@]}"; do
    "$format" --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [ ${#unformatted[@]} -gt 0 ]; then
    printf 'not laid out by clang-format (%s):\n' "$("$format" --version)" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "clang-format: clean (${#files[@]} files)"
