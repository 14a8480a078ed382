#!/usr/bin/env bash
# package_test.sh - builds the Debian package (tools/build_deb.sh) and checks
# its contents unpacked into a temporary root: exactly the expected files,
# XBoard's plugin file, the man page, and the program, started from an empty
# folder, plays from the installed book with the installed configuration;
# the program is a release build, its assertions compiled out.
# The package it builds names the builder this test sets (DEBFULLNAME,
# DEBEMAIL) as its Maintainer and as the signer of its changelog, and
# lintian finds nothing in it but the note that a first upload closes no bug.
#
# Usage: package_test.sh SOURCE_DIR [DEB]   (without DEB the package is built)
# Exit status: 0 pass, 1 a fault, 77 skipped (no dpkg-buildpackage/debhelper).
set -u
SKIP=77
SOURCE=${1:?usage: package_test.sh SOURCE_DIR [DEB]}
DEB=${2:-}
. "$(dirname "$0")/installed_checks.sh"

# The builder the test names, different from any git identity.
BUILDER_NAME="Kestrove Package Test"
BUILDER_ADDRESS="package-test@kestrove.test"
BUILT=0
WORKDIR=$(mktemp -d "${TMPDIR:-/tmp}/kestrove-package.XXXXXX")
trap 'rm -rf "$WORKDIR"' EXIT
if [ -z "$DEB" ]; then
  for tool in dpkg-buildpackage dh dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit $SKIP; }
  done
  DEB=$(DEBFULLNAME="$BUILDER_NAME" DEBEMAIL="$BUILDER_ADDRESS" "$SOURCE/tools/build_deb.sh" "$WORKDIR/out" | tail -1)
  [ -f "$DEB" ] || { echo "FAIL: the package was not built: $DEB"; exit 1; }
  BUILT=1
fi
case "$(basename "$DEB")" in
  kestrove_*-*_*.deb) ;;
  *) fail "package name $(basename "$DEB") is not kestrove_VERSION-REVISION_ARCH.deb" ;;
esac

ROOT="$WORKDIR/root"
dpkg-deb -x "$DEB" "$ROOT" || { echo "FAIL: dpkg-deb -x $DEB"; exit 1; }
check_file_list "$ROOT" usr/games/kestrove usr/share/games/kestrove/kestrove_openings.txt \
  usr/share/games/kestrove/kestrove.ini usr/share/man/man6/kestrove.6.gz \
  usr/share/games/plugins/xboard/kestrove.eng usr/share/doc/kestrove/copyright usr/share/doc/kestrove/changelog.Debian.gz
check_plugin_file "$ROOT" /usr
check_man_page "$ROOT/usr/share/man/man6/kestrove.6.gz"
check_installed_lookup "$ROOT" /usr
# The package's version is the program's.
upstream=$(basename "$DEB" | sed 's/^kestrove_\([^-]*\)-.*/\1/')
answer=$("$ROOT/usr/games/kestrove" --version </dev/null)
[ "$answer" = "Kestrove $upstream" ] || fail "--version says \"$answer\", the package is $upstream"
# Compiled as a release build: without the debug build's assertions, whose
# board check after every move makes the search several times slower. An
# assertion left in calls the C library's __assert_fail.
if command -v nm >/dev/null && nm -D "$ROOT/usr/games/kestrove" | grep -q ' __assert_fail'; then
  fail "the packaged program keeps its assertions: it was compiled without -DNDEBUG"
fi

if [ "$BUILT" -eq 1 ]; then
  builder="$BUILDER_NAME <$BUILDER_ADDRESS>"
  maintainer=$(dpkg-deb -f "$DEB" Maintainer)
  [ "$maintainer" = "$builder" ] || fail "the package's Maintainer is \"$maintainer\", not the builder \"$builder\""
  signer=$(zcat "$ROOT/usr/share/doc/kestrove/changelog.Debian.gz" | grep -m 1 '^ -- ')
  [[ $signer == " -- $builder  "* ]] || fail "the newest changelog entry is signed \"$signer\", not by \"$builder\""
  # Over the package, its debug symbols, .buildinfo and .changes.
  if command -v lintian >/dev/null; then
    changes=$(ls "$WORKDIR"/out/kestrove_*.changes)
    tags=$(lintian "$changes" 2>&1 | grep -E '^[EWIPX]: ' | grep -v ': initial-upload-closes-no-bugs')
    [ -z "$tags" ] || fail "lintian $(basename "$changes"):
$tags"
  fi
fi

[ "$FAILED" -eq 0 ] && echo "PASS $(basename "$DEB")"
exit "$FAILED"
