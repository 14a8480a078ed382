#!/usr/bin/env bash
# cpu_levels.sh - does the x86-64 release program gain from a newer processor
# level? Builds it as shipped (`make linux-x86_64`, any x86-64 processor) and
# for x86-64-v2 (SSE4.2, POPCNT) and x86-64-v3 (AVX2, BMI2), then runs each
# one's `bench` in turn, ROUNDS times, so that the machine's load weighs on
# all of them alike, and prints every figure, each level's median nodes per
# second and its gain over the baseline: of the medians, and the median of
# each round's ratio. A level is worth a download of its own only from a
# gain of SHIP_GAIN_PERCENT round by round; the verdict lines say so.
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
verdicts=()
# Each round starts with another level, so that none always runs first.
for ((round = 1; round <= rounds; round++)); do
  line="round $round:"
  for j in "${!levels[@]}"; do
    i=$(((j + round) % ${#levels[@]}))
    last=$(cd /tmp && "${programs[$i]}" bench </dev/null | tail -n 1)
    [[ $last =~ ^[0-9]+\ nodes\ ([0-9]+)\ nps$ ]] || { echo "cpu_levels.sh: bench ended \"$last\"" >&2; exit 1; }
    speeds[$i]+="${BASH_REMATCH[1]} "
    line+=" $(name_of "${levels[$i]}") ${BASH_REMATCH[1]}"
  done
  echo "$line"
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Each round's ratio to the baseline of the same round: the load of the
# moment weighs on both, so their median is the steadier figure.
ratios() { paste -d ' ' <(tr ' ' '\n' <<<"$1" | grep .) <(tr ' ' '\n' <<<"$2" | grep .) | awk '{ printf "%.5f ", $2 / $1 }'; }
percent() { awk -v r="$1" 'BEGIN { printf "%+.1f%%", (r - 1) * 100 }'; }
printf '%-20s %12s %14s %14s\n' level "median nps" "gain (medians)" "gain (rounds)"
for i in "${!levels[@]}"; do
  m=$(median "${speeds[$i]}")
  paired=$(median "$(ratios "${speeds[0]}" "${speeds[$i]}")")
  printf '%-20s %12.0f %14s %14s\n' "$(name_of "${levels[$i]}")" "$m" "$(percent "$(awk -v m="$m" -v b="$(median "${speeds[0]}")" 'BEGIN { print m / b }')")" "$(percent "$paired")"
  [ "$i" -eq 0 ] && continue
  if awk -v r="$paired" -v g="$SHIP_GAIN_PERCENT" 'BEGIN { exit !(r >= 1 + g / 100) }'; then
    verdicts+=("${levels[$i]}: gains at least $SHIP_GAIN_PERCENT% round by round: worth shipping")
  else
    verdicts+=("${levels[$i]}: gains less than $SHIP_GAIN_PERCENT% round by round: not worth shipping")
  fi
done
printf '%s\n' "${verdicts[@]}"
