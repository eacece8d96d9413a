#!/usr/bin/env bash
# Checks every shell script of the repository with shellcheck: files named
# *.sh and files whose first line names a shell (init scripts included).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard)
else
    mapfile -t files < <(find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's|^\./||')
fi

scripts=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    case "$f" in
        *.sh) scripts+=("$f"); continue ;;
    esac
    if head -n 1 "$f" 2>/dev/null | grep -Eq '^#!\s*(/usr/bin/env\s+)?(/bin/|/usr/bin/)?(ba|da|a)?sh(\s|$)'; then
        scripts+=("$f")
    fi
done

if [ ${#scripts[@]} -eq 0 ]; then
    echo "no shell scripts found" >&2
    exit 1
fi
shellcheck "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts clean"
