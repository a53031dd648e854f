#!/usr/bin/env bash
# Runs a fuzzer for LINTWIN_FUZZ_SECONDS (default 60) and prints its totals, or the fault it
# found and the input that shows it.
# Usage: fuzz_test.sh FUZZER OUT SEEDS
# New inputs go to OUT/corpus, the fuzzer's output to OUT/last-run.log and an input that
# shows a fault into OUT; SEEDS stays as it is.
set -euo pipefail
fuzzer=$1
corpus=$2/corpus
log=$2/last-run.log
seeds=$3
seconds=${LINTWIN_FUZZ_SECONDS:-60}

mkdir -p "$corpus"
status=0
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -max_len=65536 -artifact_prefix="$2/" \
    "$corpus" "$seeds" >"$log" 2>&1 || status=$?
grep -E "^(Done [0-9]+ runs|stat::number_of_executed_units|==[0-9]+==ERROR|mismatch)" "$log" || true
if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "fuzzing found a fault; the input that shows it is named above (the whole log: $log)"
fi
exit "$status"
