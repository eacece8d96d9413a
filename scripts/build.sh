#!/usr/bin/env bash
# Builds one configuration: native (default), asan, mips or release.
#   scripts/build.sh [native|asan|mips|release]
# Programs land in build/bin (native), build-asan/bin, build-mips/bin or
# build-release/bin. Our own builds treat warnings as errors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-native}

case "$kind" in
    native)  dir=build;         args=() ;;
    asan)    dir=build-asan;    args=(-DVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
    # What an image ships: optimised for size, as the package recipe builds it.
    mips)    dir=build-mips;    args=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/mips-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel -DVEX_SYSTEM_TESTS=OFF -DVEX_EMULATED_E2E=ON) ;;
    release) dir=build-release; args=(-DCMAKE_BUILD_TYPE=Release) ;;
    *) echo "unknown build '$kind' (native, asan, mips or release)" >&2; exit 2 ;;
esac

cmake -S "$top" -B "$top/$dir" -G Ninja -DVEX_WERROR=ON "${args[@]}"
cmake --build "$top/$dir"
