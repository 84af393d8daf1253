#!/usr/bin/env bash
# Installs the Debian packages velmor needs to build and test; prints the one
# command to run when it cannot install them itself.
set -euo pipefail
# The program's own build needs the first line, velmor-pdf the second (cairo, FreeType
# and its font); the tests, the benchmarks and the package (built, checked by lintian,
# its manual pages by groff, the PDFs read back by poppler, the failing system calls made
# by strace) the others.
packages=(cmake g++ make pkg-config libncurses-dev libsqlite3-dev
          libcairo2-dev libfreetype-dev fonts-dejavu-core
          libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev sqlite3
          dpkg-dev lintian groff-base poppler-utils strace)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null
  apt-get install -y -q "${missing[@]}" >/dev/null
else
  echo "velmor braucht noch: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
