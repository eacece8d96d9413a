#!/usr/bin/env bash
# Builds one configuration: native (default), asan or mips.
#   scripts/build.sh [native|asan|mips]
# Programs land in build/bin (native), build-asan/bin or build-mips/bin.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-native}

case "$kind" in
    native) dir=build;      args=() ;;
    asan)   dir=build-asan; args=(-DVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
    mips)   dir=build-mips; args=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/mips-linux-gnu.cmake" -DVEX_SYSTEM_TESTS=OFF) ;;
    *) echo "unknown build '$kind' (native, asan or mips)" >&2; exit 2 ;;
esac

cmake -S "$top" -B "$top/$dir" -G Ninja "${args[@]}"
cmake --build "$top/$dir"
