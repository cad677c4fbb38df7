#!/usr/bin/env bash
# scripts/package on the DLL of this build: dist/ gets exactly Kestu.dll (the
# very file the tests load), a SHA-256 sum that checks, and the user text
# naming every command.
#   package_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
build=$2
dist=$build/package-test-dist
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

KESTU_DIST=$dist "$source_dir/scripts/package" "$build" >"$build/package-test.log" 2>&1 ||
  { cat "$build/package-test.log"; fail "scripts/package failed"; exit 1; }

files=$(cd "$dist" && ls | sort | tr '\n' ' ')
[ "$files" = "Kestu.dll Kestu.dll.sha256 README.txt " ] || fail "dist/ holds: $files"
cmp -s "$dist/Kestu.dll" "$build/Kestu.dll" || fail "the packaged DLL is not the one the tests load"
(cd "$dist" && sha256sum --quiet -c Kestu.dll.sha256) || fail "the SHA-256 sum does not check"
grep -q "$(cut -d' ' -f1 "$dist/Kestu.dll.sha256")" "$dist/README.txt" || fail "the user text lacks the sum"
for command in 'Encryption(a,b)' 'Decryption(a,b)' '取系统时间()' '取CpuID()' '取自身MD5()' DES标准加密 DES标准解密; do
  grep -qF "$command" "$dist/README.txt" || fail "the user text does not name $command"
done
[ "$(head -c 3 "$dist/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the user text has no byte-order mark"
grep -q $'\r$' "$dist/README.txt" || fail "the user text has no CR LF line ends"

rm -rf "$dist"
[ $failures -eq 0 ] && echo "the package is complete"
exit $((failures > 0))
