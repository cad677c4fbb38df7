#!/usr/bin/env bash
# scripts/package on this build: dist/ gets exactly what this build's width
# gives, each file as the tests load it and with a SHA-256 sum that checks.
#   package_test.sh SOURCE_DIR BUILD_DIR ARCH
# ARCH x86: Kestu.dll, its sum and the user text naming every command, and
# kestu-cipher-windows-x86.zip; x64: kestu-cipher-windows-x64.zip alone. The
# zip's tool and DLL (with the DLL consumer beside it) run under Wine from
# the unpacked folder.
set -uo pipefail
source_dir=$1
build=$2
arch=$3
dist=$build/package-test-dist
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Text for Windows users: a byte-order mark and CR LF line ends.
check_windows_text() {
  [ "$(head -c 3 "$1" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$1 has no byte-order mark"
  grep -q $'\r$' "$1" || fail "$1 has no CR LF line ends"
}

rm -rf "$dist"
KESTU_DIST=$dist "$source_dir/scripts/package" "$build" >"$build/package-test.log" 2>&1 ||
  { cat "$build/package-test.log"; fail "scripts/package failed"; exit 1; }

zip=kestu-cipher-windows-$arch
expected="$zip.zip $zip.zip.sha256 "
[ "$arch" = x86 ] && expected="Kestu.dll Kestu.dll.sha256 README.txt $expected"
files=$(cd "$dist" && ls | LC_ALL=C sort | tr '\n' ' ')
[ "$files" = "$expected" ] || fail "dist/ holds: $files"

if [ "$arch" = x86 ]; then
  cmp -s "$dist/Kestu.dll" "$build/Kestu.dll" || fail "the packaged DLL is not the one the tests load"
  (cd "$dist" && sha256sum --quiet -c Kestu.dll.sha256) || fail "the SHA-256 sum of Kestu.dll does not check"
  grep -q "$(cut -d' ' -f1 "$dist/Kestu.dll.sha256")" "$dist/README.txt" || fail "the user text lacks the sum"
  for command in 'Encryption(a,b)' 'Decryption(a,b)' '取系统时间()' '取CpuID()' '取自身MD5()' DES标准加密 DES标准解密; do
    grep -qF "$command" "$dist/README.txt" || fail "the user text does not name $command"
  done
  check_windows_text "$dist/README.txt"
fi

(cd "$dist" && sha256sum --quiet -c "$zip.zip.sha256") || fail "the SHA-256 sum of $zip.zip does not check"
unpacked=$dist/unpacked
python3 -m zipfile -e "$dist/$zip.zip" "$unpacked" || fail "$zip.zip does not unpack"
entries=$(cd "$unpacked" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
want="./$zip/LICENSE.txt ./$zip/README.txt ./$zip/format.md ./$zip/kestu-cipher.def ./$zip/kestu-cipher.dll"
want+=" ./$zip/kestu-cipher.exe ./$zip/kestu_cipher.h ./$zip/libkestu-cipher.dll.a "
[ "$entries" = "$want" ] || fail "$zip.zip holds: $entries"
folder=$unpacked/$zip
for file in kestu-cipher.exe kestu-cipher.dll libkestu-cipher.dll.a; do
  cmp -s "$folder/$file" "$build/$file" || fail "$file in $zip.zip is not the one the tests load"
done
cmp -s "$folder/kestu_cipher.h" "$source_dir/kestu_cipher/kestu_cipher.h" || fail "the zip's header is not the tree's"
for file in kestu-cipher.exe kestu-cipher.dll; do
  grep -q "$file  $(sha256sum "$folder/$file" | cut -d' ' -f1)" "$folder/README.txt" ||
    fail "the zip's README.txt lacks the sum of $file"
done
[ "$arch" = x64 ] && width=64 || width=32
grep -q "for $width-bit Windows" "$folder/README.txt" || fail "the zip's README.txt does not name $width-bit Windows"
grep -q '^MIT License' <(sed '1s/^\xEF\xBB\xBF//' "$folder/LICENSE.txt") || fail "the zip's LICENSE.txt is not the licence"
check_windows_text "$folder/README.txt"
check_windows_text "$folder/LICENSE.txt"

# The unpacked files work on their own: the tool, and the DLL under a
# program linked with its import library.
# Wine's output goes to a file, never a pipe.
output=$dist/run.txt
"$source_dir/scripts/wine-run" "$folder/kestu-cipher.exe" encrypt --key secret hello </dev/null >"$output" 2>&1
[ "$(tr -d '\r' <"$output")" = "kWVt680pydfvMa8QdDmJ9g%3D%3D" ] || fail "the zip's tool gives: $(cat "$output")"
cp "$build/kestu-cipher-dll-consumer.exe" "$folder/"
"$source_dir/scripts/wine-run" "$folder/kestu-cipher-dll-consumer.exe" </dev/null >"$output" 2>&1
grep -q "plain Base64: kWVt680pydfvMa8QdDmJ9g==" "$output" || fail "the zip's DLL gives: $(cat "$output")"

rm -rf "$dist"
[ $failures -eq 0 ] && echo "the package is complete"
exit $((failures > 0))
