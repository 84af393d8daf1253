#!/usr/bin/env bash
# Every manual page formats without a single warning from groff (as lintian checks).
set -euo pipefail
status=0
for page in "$@"; do
  warnings=$(groff -k -ww -z -man -Tutf8 "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page:" >&2
    echo "$warnings" >&2
    status=1
  fi
done
exit $status
