#!/usr/bin/env bash
# install_test.sh - `make install` into a DESTDIR lays down exactly the
# listed files; the installed program finds its book and configuration from
# an empty folder (the working folder and the user's folder first); its
# command line; `make uninstall` takes exactly those files away again.
#
# Usage: install_test.sh SOURCE_DIR BUILD_DIR PREFIX SEARCH_BENCH [BENCH_DEPTH]
# (a depth below the signature's for the slow sanitizer builds; without it
# `kestrove bench` runs at its own depth)
# Exit status: 0 pass, 1 a fault.
set -u
SOURCE=${1:?usage: install_test.sh SOURCE_DIR BUILD_DIR PREFIX SEARCH_BENCH [BENCH_DEPTH]}
BUILD=${2:?}
PREFIX=${3:?}
SEARCH_BENCH=${4:?}
BENCH_DEPTH=${5:-}
. "$(dirname "$0")/installed_checks.sh"

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/kestrove-destdir.XXXXXX")
trap 'rm -rf "$ROOT"' EXIT
# What `make install` runs once the engine is built.
DESTDIR=$ROOT cmake --install "$BUILD" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

p=${PREFIX#/}
check_file_list "$ROOT" "$p/games/kestrove" "$p/share/games/kestrove/kestrove_openings.txt" \
  "$p/share/games/kestrove/kestrove.ini" "$p/share/man/man6/kestrove.6" "$p/share/games/plugins/xboard/kestrove.eng"
check_plugin_file "$ROOT" "$PREFIX"
check_man_page "$ROOT$PREFIX/share/man/man6/kestrove.6"
check_installed_lookup "$ROOT" "$PREFIX"

# The command line prints and exits without reading standard input: an
# input that never ends (a fifo open for writing too) must not hold it.
program="$ROOT$PREFIX/games/kestrove"
mkfifo "$ROOT/never-ending"
run_args() { timeout "${LIMIT:-20}" "$program" "$@" <>"$ROOT/never-ending" 2>"$ROOT/stderr"; }
# The name and version are the project's, as the build generated them.
name=$(sed -n 's/^#define KESTROVE_NAME "\(.*\)"$/\1/p' "$BUILD/generated/kestrove_version.h")
version=$(sed -n 's/^#define KESTROVE_VERSION "\(.*\)"$/\1/p' "$BUILD/generated/kestrove_version.h")
out=$(run_args --version); status=$?
[ "$status" -eq 0 ] && [ -n "$version" ] && [ "$out" = "$name $version" ] || fail "--version: status $status, \"$out\""
head -n 1 "$ROOT$PREFIX/share/man/man6/kestrove.6" | grep -qF "\"$name $version\"" ||
  fail "the man page does not name $name $version"
out=$(run_args --help); status=$?
[ "$status" -eq 0 ] && grep -q '^Usage: kestrove ' <<<"$out" || fail "--help: status $status, \"$out\""
out=$(run_args eval); status=$?
[ "$status" -eq 0 ] && [ "$(tail -1 <<<"$out")" = "Final evaluation: 0 cp (white side)" ] ||
  fail "kestrove eval: status $status, \"$(tail -1 <<<"$out")\""
for bad in --frobnicate "bench 0" "bench 65" "bench 7 0" "bench 7 257" "bench 7 2 x" "--version x" "eval badfen"; do
  # shellcheck disable=SC2086
  out=$(run_args $bad); status=$?
  lines=$(wc -l <"$ROOT/stderr")
  [ "$status" -eq 2 ] && [ -z "$out" ] && [ "$lines" -eq 1 ] ||
    fail "kestrove $bad: status $status (2 expected), stdout \"$out\", $lines lines on stderr"
done

# `kestrove bench` counts the search's signature, as search_bench does
# (seconds on a quiet machine, minutes under the sanitizers on a busy one).
own_depth=$(sed -n 's/.*SIGNATURE_DEPTH = \([0-9]*\);/\1/p' "$SOURCE/bench/search_signature.h")
# shellcheck disable=SC2086
out=$(LIMIT=500 run_args bench $BENCH_DEPTH); status=$?
last=$(tail -1 <<<"$out")
signature=$("$SEARCH_BENCH" "${BENCH_DEPTH:-$own_depth}" 0 | sed -n 's/^Bench: \([0-9]*\) nodes.*/\1/p')
[ "$status" -eq 0 ] && [[ "$last" =~ ^([0-9]+)\ nodes\ [0-9]+\ nps$ ]] && [ "${BASH_REMATCH[1]}" = "$signature" ] ||
  fail "kestrove bench: status $status, last line \"$last\", search_bench's signature $signature"

# Uninstalling leaves nothing of it behind.
make -s -C "$SOURCE" uninstall DESTDIR="$ROOT" PREFIX="$PREFIX" >/dev/null || fail "make uninstall"
left=$(cd "$ROOT" && find . -type f ! -name stderr ! -name never-ending)
[ -z "$left" ] || fail "make uninstall left: $left"
[ -d "$ROOT$PREFIX/share/games/kestrove" ] && fail "make uninstall left the data folder"

[ "$FAILED" -eq 0 ] && echo "PASS"
exit "$FAILED"
