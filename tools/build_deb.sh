#!/usr/bin/env bash
# Builds the Debian package kestrove_VERSION_ARCH.deb, with its .changes,
# .buildinfo and debug symbols, from the working tree (committed or not; build folders left
# out) into OUTDIR, through dpkg-buildpackage in a copy, so the tree itself
# stays clean.
#   tools/build_deb.sh [OUTDIR]        (default: build-deb)
# Needs dpkg-dev, debhelper, cmake and g++. Prints the package's path last.
# The package is its builder's: the Maintainer field and the signature of the
# newest changelog entry name whom tools/deb_maintainer.sh finds
# (DEBFULLNAME and DEBEMAIL, else git's user.name and user.email); with no
# one named it stops before building anything.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-build-deb}
maintainer=$("$here/tools/deb_maintainer.sh") || exit 2
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d /tmp/kestrove-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT
version=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)
upstream=${version%-*}
tree="$work/kestrove-$upstream"
mkdir -p "$tree"
if git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$here" && git ls-files -z --cached --others --exclude-standard |
     grep -zv '^build' | xargs -0 tar --ignore-failed-read -cf - --) | tar -xf - -C "$tree"
else
  (cd "$here" && tar --exclude='./build*' --exclude=./.git -cf - .) | tar -xf - -C "$tree"
fi

# The builder signs the copy: the Maintainer field after the Source line,
# and the newest entry's trailer, its date kept (the package's timestamps
# come from it).
sign() { # FILE AWK-PROGRAM: the program reads the name from ENVIRON
  MAINTAINER=$maintainer awk "$2" "$1" >"$1.signed" && mv "$1.signed" "$1"
}
sign "$tree/debian/control" '{ print } /^Source: / { print "Maintainer: " ENVIRON["MAINTAINER"] }'
sign "$tree/debian/changelog" \
  '!done && /^ -- .*  / { sub(/^ -- .*  /, ""); $0 = " -- " ENVIRON["MAINTAINER"] "  " $0; done = 1 } { print }'

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 2 ] && jobs=2
(cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
   dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1) || { tail -40 "$work/build.log"; exit 1; }

# The upload's description and build record beside the package, for lintian
# (`lintian OUTDIR/kestrove_VERSION_ARCH.changes` checks them all).
cp "$work"/kestrove_"$version"_*.changes "$work"/kestrove_"$version"_*.buildinfo \
   "$work"/kestrove-dbgsym_"$version"_*.deb "$out/" 2>/dev/null || true
found=0
for deb in "$work"/kestrove_"$version"_*.deb; do
  [ -f "$deb" ] || continue
  cp "$deb" "$out/"
  found=1
  echo "$out/$(basename "$deb")"
done
[ "$found" -eq 1 ] || { echo "no package made"; tail -40 "$work/build.log"; exit 1; }
