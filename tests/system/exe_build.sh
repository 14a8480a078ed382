#!/usr/bin/env bash
# exe_build.sh - the build engine-testing frameworks use: `make EXE=PATH`
# from the project's root builds the release engine alone (no GoogleTest)
# and puts it at PATH, whose `bench` ends with "N nodes M nps", N being the
# search's signature.
#
# Usage: exe_build.sh SOURCE_DIR SIGNATURE_FILE
# Exit status: 0 pass, 1 a fault.
set -u
SOURCE=${1:?usage: exe_build.sh SOURCE_DIR SIGNATURE_FILE}
SIGNATURE=$(tr -d '[:space:]' <"${2:?usage: exe_build.sh SOURCE_DIR SIGNATURE_FILE}")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrove-exe.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# A folder that does not exist yet, as a framework's output path may be.
program=$WORK/out/kestrove-under-test
# JOBS=2 keeps the build off a busy machine's other cores.
if ! make -s -C "$SOURCE" EXE="$program" JOBS=2 >"$WORK/make.log" 2>&1; then
  cat "$WORK/make.log"
  echo "FAIL: make EXE=$program"
  exit 1
fi
[ -x "$program" ] || { echo "FAIL: make EXE=$program made no program there"; exit 1; }

# The hang guard is no speed limit: the bench takes seconds.
out=$(cd "$WORK" && timeout 600 "$program" bench </dev/null); status=$?
last=$(tail -n 1 <<<"$out")
if [ "$status" -ne 0 ] || ! [[ $last =~ ^([0-9]+)\ nodes\ [0-9]+\ nps$ ]] || [ "${BASH_REMATCH[1]}" != "$SIGNATURE" ]; then
  echo "FAIL: $program bench: status $status, last line \"$last\", the signature is $SIGNATURE"
  exit 1
fi
echo "PASS: $last"
