#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz as libFuzzer programs (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer) in build-fuzz/ and runs
# each for a bounded time, starting from its seed corpus.
#   scripts/fuzz.sh [SECONDS-PER-TARGET] [TARGET...]    (default 60, all)
# New inputs stay in build-fuzz/corpus/; a failing input is kept in
# build-fuzz/crashes/ and belongs, once the fault is mended, in
# tests/fuzz/regressions/<Target>/, where the normal suite replays it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(sed -n 's/^vex_add_fuzz_target(\([A-Za-z0-9]*\).*/\1/p' "$top/tests/fuzz/CMakeLists.txt")
fi
dir=$top/build-fuzz

CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEX_FUZZ=ON -DVEX_WERROR=ON -DVEX_SYSTEM_TESTS=OFF >/dev/null
cmake --build "$dir" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for target in "${targets[@]}"; do
    corpus=$dir/corpus/$target
    crashes=$dir/crashes/$target
    mkdir -p "$corpus" "$crashes"
    echo "=== $target: ${seconds}s ==="
    if ! "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$crashes/" \
            "$corpus" "$top/tests/fuzz/corpus/$target" 2>"$dir/$target.log"; then
        tail -n 60 "$dir/$target.log" >&2
        echo "=== $target FAILED: input in $crashes/ ===" >&2
        failed+=("$target")
    else
        grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$dir/$target.log" || true
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]}" >&2
    exit 1
fi
echo "fuzzing: ${#targets[@]} targets, no fault found"
