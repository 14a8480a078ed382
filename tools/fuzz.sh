#!/usr/bin/env bash
# fuzz.sh - runs the command-dispatcher fuzz target (make fuzz) for a fixed
# time, on one core and niced, and reports executions and findings.
#
# Usage: tools/fuzz.sh [SECONDS] [--keep]
#   SECONDS  how long to fuzz (default 600)
#   --keep   afterwards, merge the inputs that add coverage into fuzz/corpus
#            (the small corpus kept in the repository and replayed by make test)
# Environment: FUZZ_JOBS=N runs N fuzzers side by side on the shared working
# corpus (default 1; one per core at most), FUZZ_BUILD=build-fuzz (make fuzz: ASan and UBSan, the default)
# or build-fuzz-fast (make fuzz-fast: UBSan only, several times faster; replay
# its corpus under ASan now and then with FUZZ_BUILD=build-fuzz and SECONDS 0).
# The growing working corpus, shared by both, lives in build-fuzz-corpus
# (seeded from fuzz/corpus); crashes, hangs and leaks are written to
# $FUZZ_BUILD/findings/. Every run appends its execution count to
# build-fuzz-corpus/runs.log, and the total over all runs is reported.
# FUZZ_TARGET=syzygy fuzzes the Syzygy table reader instead (fuzz_syzygy_table):
# its seeds are the small test tables of ../shared/syzygy, each behind the
# byte that names it (see fuzz/fuzz_syzygy_table.cpp), and its working
# corpus is build-fuzz-corpus/syzygy; --keep is for the dispatcher only.
# Exit status: 0 no finding, 1 findings, 2 setup.
set -u
cd "$(dirname "$0")/.."

SECONDS_TO_RUN=${1:-600}
KEEP=${2:-}
JOBS=${FUZZ_JOBS:-1}
[[ $SECONDS_TO_RUN =~ ^[0-9]+$ ]] || { echo "fuzz.sh: SECONDS must be a whole number" >&2; exit 2; }
[[ $JOBS =~ ^[1-9][0-9]*$ ]] || { echo "fuzz.sh: FUZZ_JOBS must be a positive whole number" >&2; exit 2; }
FUZZ_BUILD=${FUZZ_BUILD:-build-fuzz}
FUZZ_TARGET=${FUZZ_TARGET:-dispatcher}
case $FUZZ_TARGET in
  dispatcher) FUZZER=$FUZZ_BUILD/fuzz/fuzz_dispatcher ;;
  syzygy) FUZZER=$FUZZ_BUILD/fuzz/fuzz_syzygy_table ;;
  *) echo "fuzz.sh: FUZZ_TARGET must be dispatcher or syzygy" >&2; exit 2 ;;
esac
case $FUZZ_BUILD in
  build-fuzz) target=fuzz ;;
  build-fuzz-fast) target=fuzz-fast ;;
  *) echo "fuzz.sh: FUZZ_BUILD must be build-fuzz or build-fuzz-fast" >&2; exit 2 ;;
esac
[ -x "$FUZZER" ] || make "$target" || exit 2

# Absolute paths: the harness works in a temporary folder of its own.
ROOT=$PWD
WORK=$ROOT/build-fuzz-corpus/inputs
SEEDS=$ROOT/fuzz/corpus
TARGET_OPTIONS=(-max_len=4096 -dict="$ROOT/fuzz/commands.dict")
if [ "$FUZZ_TARGET" = syzygy ]; then
  [ "$KEEP" = --keep ] && { echo "fuzz.sh: --keep is for the dispatcher's corpus only" >&2; exit 2; }
  WORK=$ROOT/build-fuzz-corpus/syzygy
  SEEDS=$ROOT/build-fuzz-corpus/syzygy-seeds
  mkdir -p "$SEEDS"
  # The selector byte: twice the name's place in TABLE_NAMES, plus one for DTZ.
  selector=0
  for name in KQvK KRvK KPvK KBNvK KRvKN KBvKB KPvKP KPPvK KRNvKR KRBvKR; do
    for kind in rtbw rtbz; do
      table=$ROOT/../shared/syzygy/$name.$kind
      if [ -f "$table" ] && [ "$(stat -c %s "$table")" -le 65536 ]; then
        { printf "\\$(printf %03o "$selector")"; cat "$table"; } >"$SEEDS/$name.$kind"
      fi
      selector=$((selector + 1))
    done
  done
  TARGET_OPTIONS=(-max_len=65537)
fi
RUNS=$ROOT/build-fuzz-corpus/runs.log
FINDINGS=$ROOT/$FUZZ_BUILD/findings
LOG=$ROOT/$FUZZ_BUILD/last-run.log
mkdir -p "$WORK" "$FINDINGS"
findings_before=$(find "$FINDINGS" -type f | wc -l)

# The first corpus folder receives the new inputs; fuzz/corpus only seeds.
# -timeout: a script of a few hundred capped lines runs in well under a
# second, so 30 s means a hang. -max_len: room for a few hundred lines.
# SECONDS 0 runs every corpus input once and stops.
started=$(date +%s)
limit=(-max_total_time="$SECONDS_TO_RUN")
[ "$SECONDS_TO_RUN" -eq 0 ] && limit=(-runs=0)
# Each job keeps its own log; libFuzzer rereads the shared working corpus
# only at start, so side-by-side jobs explore independently.
pids=()
for job in $(seq 1 "$JOBS"); do
  nice -n 10 "$FUZZER" "${limit[@]}" -timeout=30 "${TARGET_OPTIONS[@]}" -seed="$((started + job))" \
    -artifact_prefix="$FINDINGS/" -print_final_stats=1 \
    "$WORK" "$SEEDS" >"$LOG.$job" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=$?
done
elapsed=$(($(date +%s) - started))
cat "$LOG".* >"$LOG"
rm -f "$LOG".*

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$LOG" | awk '{sum += $1} END {print sum + 0}')
echo "$(date -u +%FT%TZ) $elapsed s $executions executions status $status $FUZZ_BUILD jobs $JOBS" >>"$RUNS"
total=$(awk '{sum += $4} END {print sum + 0}' "$RUNS")
findings_after=$(find "$FINDINGS" -type f | wc -l)
new_findings=$((findings_after - findings_before))

echo "fuzz.sh: $FUZZ_BUILD: $executions executions in ${elapsed}s (all runs: $total), $new_findings new finding(s), fuzzer exit $status"
if [ "$new_findings" -gt 0 ] || [ "$status" -ne 0 ]; then
  grep -E "^==[0-9]+==ERROR|runtime error|SUMMARY|Test unit written|ALARM|timeout" "$LOG" | head -20
  ls -t "$FINDINGS" | head -n "$new_findings" | sed "s|^|  $FINDINGS/|"
  echo "fuzz.sh: full report in $LOG"
  exit 1
fi
if [ "$KEEP" = --keep ]; then
  # Only inputs that reach new code are kept (-use_counters=0: an edge taken
  # more often is not new), so the replayed corpus stays small. The paths are
  # absolute because the target works in a temporary folder of its own.
  "$FUZZER" -merge=1 -use_counters=0 -max_len=4096 -timeout=30 "$ROOT/fuzz/corpus" "$WORK" >>"$LOG" 2>&1
  echo "fuzz.sh: fuzz/corpus now holds $(ls fuzz/corpus | wc -l) inputs"
fi
exit 0
