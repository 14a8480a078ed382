#!/usr/bin/env bash
# deb_maintainer.sh - the Debian package's Maintainer is its builder
# (tools/deb_maintainer.sh): DEBFULLNAME and DEBEMAIL first, each missing
# one from git's user.name or user.email, a refusal in one line naming the
# variables when nobody is named or a value is malformed. `make deb` with
# nobody named stops before making anything.
#
# Usage: deb_maintainer.sh SOURCE_DIR
# Exit status: 0 pass, 1 a fault.
set -u
SOURCE=${1:?usage: deb_maintainer.sh SOURCE_DIR}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrove-maintainer.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

# Runs COMMAND... with DEBFULLNAME, DEBEMAIL and git's identity as given
# ("-" leaves a variable unset); git's settings given on the command line
# outrank every configuration file.
with_identity() { # DEBFULLNAME DEBEMAIL GIT_NAME GIT_EMAIL COMMAND...
  local settings=(-u DEBFULLNAME -u DEBEMAIL GIT_CONFIG_COUNT=2 GIT_CONFIG_KEY_0=user.name
                  "GIT_CONFIG_VALUE_0=$3" GIT_CONFIG_KEY_1=user.email "GIT_CONFIG_VALUE_1=$4")
  [ "$1" != - ] && settings+=("DEBFULLNAME=$1")
  [ "$2" != - ] && settings+=("DEBEMAIL=$2")
  shift 4
  env "${settings[@]}" "$@"
}

NOBODY='make deb: the package names its builder: set DEBFULLNAME and DEBEMAIL (or git'"'"'s user.name and user.email)'
# DEBFULLNAME | DEBEMAIL | git's user.name | git's user.email | the Maintainer, or the refusal on standard error
cases=(
  "Ann Example|ann@mail.test|Gus Git|gus@git.test|Ann Example <ann@mail.test>"
  "-|-|Gus Git|gus@git.test|Gus Git <gus@git.test>"
  "-|Bob Builder <bob@mail.test>|Gus Git|gus@git.test|Bob Builder <bob@mail.test>"
  "Ann Example|-|Gus Git|gus@git.test|Ann Example <gus@git.test>"
  "-|ann@mail.test|Gus Git||Gus Git <ann@mail.test>"
  "-|-|||$NOBODY"
  "Ann Example|-|||$NOBODY"
  "-|-|Gus Git||$NOBODY"
  "Ann Example|ann.mail.test|||make deb: DEBEMAIL \"ann.mail.test\" is not a mail address (NAME@DOMAIN)"
  "Ann <x@y.test>|ann@mail.test|||make deb: DEBFULLNAME \"Ann <x@y.test>\" is not a name (no <, >, comma or @)"
  "-|-|Gus Git|gus at git|make deb: git's user.email \"gus at git\" is not a mail address (NAME@DOMAIN)"
)
for row in "${cases[@]}"; do
  IFS='|' read -r full email git_name git_email expected <<<"$row"
  out=$(with_identity "$full" "$email" "$git_name" "$git_email" "$SOURCE/tools/deb_maintainer.sh" 2>"$WORK/err")
  status=$? err=$(cat "$WORK/err")
  if [[ $expected == "make deb: "* ]]; then
    [ "$status" -eq 2 ] && [ -z "$out" ] && [ "$err" = "$expected" ] ||
      fail "[$row]: status $status, output \"$out\", error \"$err\""
  else
    [ "$status" -eq 0 ] && [ "$out" = "$expected" ] && [ -z "$err" ] ||
      fail "[$row]: status $status, output \"$out\", error \"$err\""
  fi
done

# make deb with nobody named: the one line, and no output folder.
err=$(with_identity - - "" "" "$SOURCE/tools/build_deb.sh" "$WORK/out" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 2 ] && [ "$err" = "$NOBODY" ] || fail "build_deb.sh with nobody named: status $status, \"$err\""
[ -e "$WORK/out" ] && fail "build_deb.sh with nobody named made $WORK/out"

# No placeholder stands in for the builder in the packaging.
placeholders=$(grep -rn -E '@example\.(org|com|net)' "$SOURCE/debian")
[ -z "$placeholders" ] || fail "placeholder addresses: $placeholders"

[ "$FAILED" -eq 0 ] && echo "PASS: ${#cases[@]} cases"
exit "$FAILED"
