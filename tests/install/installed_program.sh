#!/usr/bin/env bash
# velmor installed from a build into a scratch root (DESTDIR), then run from there as a
# user runs it: the files in their places, the version, the help and a wrong option; and
# velmor-pdf beside it where the build has it (a third argument "velmor-pdf").
set -euo pipefail
build=$1 version=$2 converter=${3:-}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "installed program: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >"$root/install.log"
: >"$root/empty"
for file in usr/bin/velmor usr/share/man/man1/velmor.1 usr/share/man/de/man1/velmor.1 \
            usr/share/doc/velmor/README.md usr/share/doc/velmor/copyright; do
  [ -f "$root/$file" ] || fail "$file was not installed"
done
velmor=$root/usr/bin/velmor
[ -x "$velmor" ] || fail "usr/bin/velmor cannot be run"

# Each case: the arguments, the status, what standard output and standard error begin with.
check() {
  local arguments=$1 status=$2 out=$3 err=$4 got=0
  "$velmor" $arguments >"$root/out" 2>"$root/err" <"$root/empty" || got=$?
  [ "$got" = "$status" ] || fail "velmor $arguments: status $got, not $status"
  [[ "$(cat "$root/out")" == "$out"* ]] || fail "velmor $arguments printed: $(cat "$root/out")"
  [[ "$(cat "$root/err")" == "$err"* ]] || fail "velmor $arguments said: $(cat "$root/err")"
  if [ -z "$out" ]; then [ ! -s "$root/out" ] || fail "velmor $arguments printed on stdout"; fi
  if [ -z "$err" ]; then [ ! -s "$root/err" ] || fail "velmor $arguments said on stderr"; fi
}
check "--version" 0 "velmor $version" ""
[ "$(cat "$root/out")" = "velmor $version" ] || fail "--version printed more than its line"
check "--help" 0 "Aufruf: velmor [-C VERZEICHNIS]" ""
check "--bogus" 2 "" "velmor: unbekannte Option „--bogus“
„velmor --help“"
check "-C $root/none" 1 "" "velmor: in das Verzeichnis „$root/none“ kann nicht gewechselt werden"
[ "$(wc -l <"$root/err")" = 1 ] || fail "a directory that cannot be entered took more than one line"
# Output that cannot be written is a fault, not a success: a full disk of the test's own.
mknod "$root/full" c 1 7
got=0
"$velmor" --version >"$root/full" 2>"$root/err" || got=$?
[ "$got" = 1 ] || fail "--version into a full disk: status $got, not 1"
grep -q "^velmor: Schreibfehler" "$root/err" || fail "--version into a full disk said: $(cat "$root/err")"

[ "$converter" = velmor-pdf ] || exit 0
for file in usr/bin/velmor-pdf usr/share/man/man1/velmor-pdf.1 usr/share/man/de/man1/velmor-pdf.1 \
            usr/share/doc/velmor-pdf/copyright usr/share/doc/velmor-pdf/changelog; do
  [ -f "$root/$file" ] || fail "$file was not installed"
done
velmor_pdf=$root/usr/bin/velmor-pdf
[ "$("$velmor_pdf" --version)" = "velmor-pdf $version" ] || fail "velmor-pdf --version is wrong"
# A page as velmor prints it, converted as velmor has it converted: a whole PDF.
got=0
printf 'K\224ln\r\n\f\r\n' | "$velmor_pdf" >"$root/out" 2>"$root/err" || got=$?
[ "$got" = 0 ] || fail "velmor-pdf: status $got: $(cat "$root/err")"
[ ! -s "$root/err" ] || fail "velmor-pdf said: $(cat "$root/err")"
[ "$(head -c 5 "$root/out")" = "%PDF-" ] || fail "velmor-pdf wrote no PDF"
tail -c 7 "$root/out" | grep -q '%%EOF' || fail "velmor-pdf's PDF has no end"
