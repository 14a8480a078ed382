#!/usr/bin/env bash
# changelog_version.sh - the Debian package takes its version from
# debian/changelog (Debian's way), the program from the project() line of
# CMakeLists.txt through the generated header: the newest changelog entry
# must name the same upstream version, and the source package the program.
#
# Usage: changelog_version.sh CHANGELOG VERSION_HEADER
# Exit status: 0 they agree, 1 they differ or a file cannot be read.
set -u
CHANGELOG=${1:?usage: changelog_version.sh CHANGELOG VERSION_HEADER}
HEADER=${2:?usage: changelog_version.sh CHANGELOG VERSION_HEADER}

name=$(sed -n 's/^#define KESTROVE_NAME "\(.*\)"$/\1/p' "$HEADER")
version=$(sed -n 's/^#define KESTROVE_VERSION "\(.*\)"$/\1/p' "$HEADER")
[[ $name =~ ^[A-Za-z][A-Za-z0-9]*$ && $version =~ ^[0-9]+(\.[0-9]+)*$ ]] ||
  { echo "FAIL: $HEADER names no program and version (\"$name\", \"$version\")"; exit 1; }

# The first line of the newest entry: "SOURCE (VERSION) DISTRIBUTION; urgency=...".
# VERSION is [EPOCH:]UPSTREAM-REVISION.
first=$(head -n 1 "$CHANGELOG") || exit 1
[[ $first =~ ^([a-z0-9][a-z0-9.+-]*)\ \(([0-9]+:)?([^\ ]+)-([^-\ ]+)\)\  ]] ||
  { echo "FAIL: $CHANGELOG: the newest entry's first line is not SOURCE (VERSION-REVISION): $first"; exit 1; }
source=${BASH_REMATCH[1]} upstream=${BASH_REMATCH[3]}

status=0
if [ "$upstream" != "$version" ]; then
  echo "FAIL: $CHANGELOG's newest entry is version $upstream, the project is $version (CMakeLists.txt)"
  status=1
fi
if [ "$source" != "${name,,}" ]; then
  echo "FAIL: $CHANGELOG's source package is $source, the program ${name,,}"
  status=1
fi
[ "$status" -eq 0 ] && echo "PASS: $source $upstream"
exit "$status"
