#!/usr/bin/env bash
# cpu_levels.sh - does the x86-64 release program gain from a newer processor
# level? Builds it as shipped (`make linux-x86_64`, any x86-64 processor) and
# for x86-64-v2 (SSE4.2, POPCNT) and x86-64-v3 (AVX2, BMI2), then runs each
# one's `bench` in turn, ROUNDS times, so that the machine's load weighs on
# all of them alike, and prints every figure, each level's median nodes per
# second and its gain over the baseline. A level is worth a download of its
# own only from a gain of SHIP_GAIN_PERCENT on; the verdict line says so.
#
# Usage: tools/cpu_levels.sh [ROUNDS]      (default 7; JOBS=N for the builds)
# Needs an x86-64 machine that runs x86-64-v3 programs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-7}
jobs=${JOBS:-2}
SHIP_GAIN_PERCENT=3
levels=("" x86-64-v2 x86-64-v3)

[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "cpu_levels.sh: ROUNDS is a positive number, not \"$rounds\"" >&2; exit 2; }
# glibc's loader lists the levels the processor supports.
loader=/lib64/ld-linux-x86-64.so.2
if [ -x "$loader" ] && ! "$loader" --help 2>/dev/null | grep -q 'x86-64-v3 (supported'; then
  echo "cpu_levels.sh: this processor does not run x86-64-v3 programs; measure on one that does" >&2
  exit 2
fi

programs=()
for level in "${levels[@]}"; do
  archive=$(make -s -C "$here" linux-x86_64 MARCH="$level" JOBS="$jobs" | tail -n 1)
  programs+=("$here/$(dirname "$archive")/kestrove")
done

name_of() { echo "${1:-x86-64 (baseline)}"; }
declare -A speeds
for ((round = 1; round <= rounds; round++)); do
  line="round $round:"
  for i in "${!levels[@]}"; do
    last=$(cd /tmp && "${programs[$i]}" bench </dev/null | tail -n 1)
    [[ $last =~ ^[0-9]+\ nodes\ ([0-9]+)\ nps$ ]] || { echo "cpu_levels.sh: bench ended \"$last\"" >&2; exit 1; }
    speeds[$i]+="${BASH_REMATCH[1]} "
    line+=" $(name_of "${levels[$i]}") ${BASH_REMATCH[1]}"
  done
  echo "$line"
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
base=$(median "${speeds[0]}")
printf '%-20s %12s %8s\n' level "median nps" gain
for i in "${!levels[@]}"; do
  m=$(median "${speeds[$i]}")
  gain=$(awk -v m="$m" -v b="$base" 'BEGIN { printf "%+.1f%%", (m / b - 1) * 100 }')
  printf '%-20s %12s %8s\n' "$(name_of "${levels[$i]}")" "$m" "$gain"
done
for i in 1 2; do
  m=$(median "${speeds[$i]}")
  if awk -v m="$m" -v b="$base" -v g="$SHIP_GAIN_PERCENT" 'BEGIN { exit !(m >= b * (1 + g / 100)) }'; then
    echo "${levels[$i]}: gains at least $SHIP_GAIN_PERCENT%: worth shipping"
  else
    echo "${levels[$i]}: gains less than $SHIP_GAIN_PERCENT%: not worth shipping"
  fi
done
