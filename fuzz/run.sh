#!/usr/bin/env bash
# Runs the fuzz targets one after another, each for the given time, on its seed corpus
# and dictionary.
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]    (default: every fuzz_* in BUILD_DIR/fuzz)
# Each target grows its corpus in BUILD_DIR/fuzz-corpus/<name>/ (kept for the next run).
# An input that finds a fault is written to BUILD_DIR/fuzz-findings/; the script goes on
# with the other targets and fails at the end. Such an input belongs in tests/data with a
# test that reads it.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?build directory}"
seconds="${2:?seconds per target}"
shift 2
# Longest a single input may take before it counts as a hang.
timeout="${FUZZ_INPUT_TIMEOUT:-25}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for t in "$build"/fuzz/fuzz_*; do
        [ -f "$t" ] && [ -x "$t" ] && targets+=("$(basename "$t")")
    done
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/fuzz" >&2; exit 1; }

export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The same leaks of system libraries are let pass as in the test suite.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/../tests/lsan.supp:print_suppressions=0}"
findings="$build/fuzz-findings"
mkdir -p "$findings"
failed=()
for target in "${targets[@]}"; do
    name="${target#fuzz_}"
    corpus="$build/fuzz-corpus/$name"
    mkdir -p "$corpus"
    echo "== $target: ${seconds} s"
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout="$timeout" -print_final_stats=1 \
        -dict="$here/$name.dict" -artifact_prefix="$findings/$target-" "$corpus" "$here/corpus/$name"; then
        failed+=("$target")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]} (inputs in $findings)" >&2
    exit 1
fi
echo "fuzzing found no fault"
