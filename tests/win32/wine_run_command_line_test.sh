#!/usr/bin/env bash
# scripts/wine-run and command lines longer than Windows takes (32,766
# characters): the longest line that fits starts the program, one character
# more gives a clear message and exit code 125 before Wine would end the
# program silently with exit code 1. Lines are measured as Wine builds them:
# the program's Windows path in quotation marks, then each argument.
#   wine_run_command_line_test.sh WINE-RUN PLUGIN-HOST.EXE
set -uo pipefail
runner=$1
host=$2
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  echo "  stdout: $(head -c 300 "$out")"
  echo "  stderr: $(head -c 600 "$err")"
  failures=$((failures + 1))
}

# Runs plugin-host with the given arguments; expects exit code $1.
expect() {
  local wanted=$1 what=$2
  shift 2
  "$runner" "$host" "$@" >"$out" 2>"$err"
  local rc=$?
  [ "$rc" -eq "$wanted" ] || { fail "$what: exit code $rc, not $wanted"; return 1; }
}

repeat() { head -c "$2" /dev/zero | tr '\0' "$1"; }

windows_path="Z:$(cd "$(dirname "$host")" && pwd | tr '/' '\\')\\$(basename "$host")"
fixed=" --text-only call Orvak_GetDate "
room=$((32766 - ${#windows_path} - 2 - ${#fixed}))

# One argument that fills the line exactly, plain and with a space in it
# (then it is quoted: two characters more).
for shape in plain spaced; do
  if [ $shape = plain ]; then
    fits=$(repeat a "$room")
    over=$(repeat a $((room + 1)))
  else
    fits="$(repeat a $((room - 4))) b"
    over="$(repeat a $((room - 3))) b"
  fi
  if expect 0 "$shape argument that just fits" --text-only call Orvak_GetDate "$fits"; then
    grep -Eq '^[0-9]{4}-[0-9]{1,2}-[0-9]{1,2} [0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}$' "$out" ||
      fail "$shape argument that just fits: no date in the output"
  fi
  if expect 125 "$shape argument one character too long" --text-only call Orvak_GetDate "$over"; then
    grep -q "would be 32767 characters long; Windows takes at most 32766" "$err" ||
      fail "$shape argument one character too long: no length message"
    [ -s "$out" ] && fail "$shape argument one character too long: the program ran"
  fi
done

# The text a script author tried: 34,008 characters for Encryption.
if expect 125 "a 34008-character text" call Encryption "$(repeat a 34008)" key; then
  grep -q "Windows takes at most 32766" "$err" && grep -q -- "--parameter-file FILE" "$err" ||
    fail "a 34008-character text: the message does not say what to do"
fi

[ $failures -eq 0 ] && echo "all command line cases passed"
exit $((failures > 0))
