#!/usr/bin/env bash
# Runs the own-file digest test program (argument 1) under Wine three ways,
# each time with the md5sum of the file it runs from: from the build folder,
# from the root of a drive letter mapped to a temporary folder, and from a
# folder whose path is longer than 260 bytes.
set -euo pipefail
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
name=$(basename "$program")
build=$(dirname "$program")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
run=$root/scripts/wine-run
export KESTU_BUILD_DIR=$build

digest() { md5sum "$1" | cut -d' ' -f1; }

echo "== from the build folder"
KESTU_EXPECTED_MD5=$(digest "$program") "$run" "$program"

# A scratch folder holding a copy of the program and the plugin.
temp=$(mktemp -d "$build/machine-md5-run.XXXXXX")
drive=
cleanup() {
  [ -n "$drive" ] && rm -f "$drive"
  rm -rf "$temp"
}
trap cleanup EXIT
copy_to() {
  mkdir -p "$1"
  cp "$program" "$build/Kestu.dll" "$1/"
}

# The first run made the prefix; map a free drive letter in it.
prefix=$("$run" --prefix)
for letter in k l m n o p q r s t u v w x y; do
  if [ ! -e "$prefix/dosdevices/$letter:" ] && [ ! -L "$prefix/dosdevices/$letter:" ]; then
    drive=$prefix/dosdevices/$letter:
    break
  fi
done
[ -n "$drive" ] || { echo "no free drive letter in $prefix" >&2; exit 1; }
copy_to "$temp/drive"
ln -s "$temp/drive" "$drive"
letter=$(basename "$drive" | tr a-z A-Z)
echo "== from the root of drive $letter"
KESTU_EXPECTED_MD5=$(digest "$temp/drive/$name") KESTU_EXPECTED_HOST_PATH="$letter\\$name" \
  "$run" "$letter\\$name"

# Six folders of 50 characters: the whole path is well over 260 bytes.
deep=$temp/deep
for i in 1 2 3 4 5 6; do deep=$deep/$(printf 'folder%d-%044d' "$i" 0); done
copy_to "$deep"
windows=Z:$(printf '%s' "$deep/$name" | tr '/' '\\')
echo "== from a path of ${#windows} bytes"
KESTU_EXPECTED_MD5=$(digest "$deep/$name") KESTU_EXPECTED_HOST_PATH="$windows" "$run" "$deep/$name"
