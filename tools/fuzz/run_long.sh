#!/usr/bin/env bash
# The long fuzz run (`make fuzz`): every kind for SECONDS each, JOBS kinds at a time, on the
# sanitizer build given as the first argument. Prints each kind's figures; fails on any finding.
set -uo pipefail
fuzz=$1
seconds=${2:-600}
jobs=${3:-4}
seed=${4:-$(date +%s)}
out=${5:-fuzz-findings}
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:hard_rss_limit_mb=3072:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
mkdir -p "$out"
kinds=$("$fuzz" --list | cut -d' ' -f1)
echo "Fuzzing $(echo $kinds | wc -w) kinds for ${seconds} s each, ${jobs} at a time, seed ${seed}; findings in ${out}"
printf '%s\n' $kinds | xargs -P "$jobs" -I{} "$fuzz" --kinds {} --seconds "$seconds" --seed "$seed" --timeout 30 --out "$out" \
  > "$out/summary.txt" 2>&1
status=$?
grep -v '^No crash\|^Findings kept' "$out/summary.txt"
if [ $status -eq 0 ]; then echo "No crash, hang, sanitizer report or memory blow-up"; else echo "Findings kept in $out"; fi
exit $status
