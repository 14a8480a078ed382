#!/bin/sh
# Runs a Node script of the web tests, or reports the test skipped (77)
# on a machine without Node.
command -v node >/dev/null 2>&1 || { echo "skipped: no node"; exit 77; }
exec node "$@"
