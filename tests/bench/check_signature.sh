#!/usr/bin/env bash
# The search's node-count signature: search_bench's total over its fixed
# positions must equal the figure recorded in the repository. A commit that
# changes what the search visits records the new figure in the same commit.
# The README names the figure for its readers: its `Bench:` line must agree.
#   check_signature.sh SEARCH_BENCH SIGNATURE_FILE [README]
set -euo pipefail
bench=$1
recorded=$(tr -d '[:space:]' < "$2")
# Phalanx's comparison is not wanted here: 0 seconds skips it.
output=$("$bench" 7 0)
measured=$(printf '%s\n' "$output" | sed -n 's/^Bench: \([0-9]*\) nodes.*/\1/p')
if [ -z "$measured" ]; then
  printf '%s\n' "$output"
  echo "no 'Bench:' line in search_bench's output" >&2
  exit 1
fi
if [ "$measured" != "$recorded" ]; then
  echo "search signature changed: search_bench counts $measured nodes, $2 records $recorded" >&2
  exit 1
fi
if [ $# -ge 3 ]; then
  named=$(sed -n 's/.*Bench: \([0-9]*\).*/\1/p' "$3" | head -n 1)
  if [ "$named" != "$recorded" ]; then
    echo "$3 names the signature as '${named:-nothing}', $2 records $recorded" >&2
    exit 1
  fi
fi
echo "Bench: $measured (as recorded)"
