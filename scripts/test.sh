#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in three builds:
# native, AddressSanitizer + UndefinedBehaviorSanitizer, and big-endian MIPS
# under qemu. Exits non-zero if anything fails.
#   scripts/test.sh [native] [asan] [mips] [release]    (default: the first three)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(native asan mips)

"$top/scripts/install-deps.sh"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
jobs=$(nproc)

status=0
for kind in "${kinds[@]}"; do
    echo "=== $kind build ==="
    "$top/scripts/build.sh" "$kind"
    case "$kind" in
        native) dir=build ;;
        asan)   dir=build-asan ;;
        mips)   dir=build-mips ;;
        release) dir=build-release ;;
    esac
    echo "=== $kind tests ==="
    if ! ctest --test-dir "$top/$dir" --output-on-failure -j "$jobs"; then
        echo "=== $kind tests FAILED ===" >&2
        status=1
    fi
done
exit $status
