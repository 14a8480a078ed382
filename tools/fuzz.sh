#!/usr/bin/env bash
# fuzz.sh - runs the command-dispatcher fuzz target (make fuzz) for a fixed
# time, on one core and niced, and reports executions and findings.
#
# Usage: tools/fuzz.sh [SECONDS] [--keep]
#   SECONDS  how long to fuzz (default 600)
#   --keep   afterwards, merge the inputs that add coverage into fuzz/corpus
#            (the small corpus kept in the repository and replayed by make test)
# The growing working corpus lives in build-fuzz/corpus (seeded from
# fuzz/corpus); crashes, hangs and leaks are written to build-fuzz/findings/.
# Every run appends its execution count to build-fuzz/runs.log, and the total
# over all runs is reported. Exit status: 0 no finding, 1 findings, 2 setup.
set -u
cd "$(dirname "$0")/.."

SECONDS_TO_RUN=${1:-600}
KEEP=${2:-}
[[ $SECONDS_TO_RUN =~ ^[0-9]+$ ]] || { echo "fuzz.sh: SECONDS must be a whole number" >&2; exit 2; }
FUZZER=build-fuzz/fuzz/fuzz_dispatcher
[ -x "$FUZZER" ] || make fuzz || exit 2

# Absolute paths: the harness works in a temporary folder of its own.
ROOT=$PWD
WORK=$ROOT/build-fuzz/corpus
FINDINGS=$ROOT/build-fuzz/findings
LOG=$ROOT/build-fuzz/last-run.log
mkdir -p "$WORK" "$FINDINGS"
findings_before=$(find "$FINDINGS" -type f | wc -l)

# The first corpus folder receives the new inputs; fuzz/corpus only seeds.
# -timeout: a script of a few hundred capped lines runs in well under a
# second, so 30 s means a hang. -max_len: room for a few hundred lines.
nice -n 10 "$FUZZER" -max_total_time="$SECONDS_TO_RUN" -timeout=30 -max_len=4096 \
  -dict="$ROOT/fuzz/commands.dict" -artifact_prefix="$FINDINGS/" -print_final_stats=1 \
  "$WORK" "$ROOT/fuzz/corpus" >"$LOG" 2>&1
status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$LOG" | tail -1)
executions=${executions:-0}
echo "$(date -u +%FT%TZ) $SECONDS_TO_RUN s $executions executions status $status" >>build-fuzz/runs.log
total=$(awk '{sum += $4} END {print sum + 0}' build-fuzz/runs.log)
findings_after=$(find "$FINDINGS" -type f | wc -l)
new_findings=$((findings_after - findings_before))

echo "fuzz.sh: $executions executions in ${SECONDS_TO_RUN}s (all runs: $total), $new_findings new finding(s), fuzzer exit $status"
if [ "$new_findings" -gt 0 ] || [ "$status" -ne 0 ]; then
  grep -E "^==[0-9]+==ERROR|runtime error|SUMMARY|Test unit written|ALARM|timeout" "$LOG" | head -20
  ls -t "$FINDINGS" | head -n "$new_findings" | sed "s|^|  $FINDINGS/|"
  echo "fuzz.sh: full report in $LOG"
  exit 1
fi
if [ "$KEEP" = --keep ]; then
  "$FUZZER" -merge=1 -max_len=4096 "$ROOT/fuzz/corpus" "$WORK" >>"$LOG" 2>&1
  echo "fuzz.sh: fuzz/corpus now holds $(ls fuzz/corpus | wc -l) inputs"
fi
exit 0
