#!/usr/bin/env bash
# deb_maintainer.sh - the name and address the Debian package carries as its
# Maintainer and as the signer of its newest changelog entry: its builder's,
# Debian's convention for a package built locally (the project has no
# mailbox of its own). They come from DEBFULLNAME and DEBEMAIL, the variables
# dch reads (DEBEMAIL may be "NAME <ADDRESS>" too, as dch allows), each one
# missing from git's user.name or user.email.
#
# Usage: tools/deb_maintainer.sh     (tools/build_deb.sh runs it)
# Prints "NAME <ADDRESS>"; with neither set, or a malformed one, it says so in
# one line on standard error and exits with status 2.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
refuse() { echo "make deb: $*" >&2; exit 2; }

name=${DEBFULLNAME:-} name_from=DEBFULLNAME
address=${DEBEMAIL:-} address_from=DEBEMAIL
if [[ $address =~ ^(.*[^[:space:]])[[:space:]]*\<([^<>]*)\>$ ]]; then
  [ -n "$name" ] || name=${BASH_REMATCH[1]} name_from=DEBEMAIL
  address=${BASH_REMATCH[2]}
fi
if [ -z "$name" ]; then
  name=$(git -C "$here" config --get user.name 2>/dev/null) name_from="git's user.name"
fi
if [ -z "$address" ]; then
  address=$(git -C "$here" config --get user.email 2>/dev/null) address_from="git's user.email"
fi
[ -n "$name" ] && [ -n "$address" ] ||
  refuse "the package names its builder: set DEBFULLNAME and DEBEMAIL (or git's user.name and user.email)"

# One name and one address, as a Maintainer field holds them.
[[ $name =~ ^[^[:cntrl:]\<\>,@]+$ && $name =~ [^[:space:]] ]] ||
  refuse "$name_from \"$name\" is not a name (no <, >, comma or @)"
[[ $address =~ ^[^[:space:][:cntrl:]\<\>,@]+@[^[:space:][:cntrl:]\<\>,@]+\.[^[:space:][:cntrl:]\<\>,@.]+$ ]] ||
  refuse "$address_from \"$address\" is not a mail address (NAME@DOMAIN)"
printf '%s <%s>\n' "$(sed 's/^[[:space:]]*//; s/[[:space:]]*$//' <<<"$name")" "$address"
