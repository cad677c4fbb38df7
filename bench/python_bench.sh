#!/usr/bin/env bash
# The Python package (its wheel, installed into a venv of Debian's Python
# with the system's site packages, for pycryptodome) beside the recipe
# examples/python/kestu_recipe.py, and the library's own time per call.
#   bench/python_bench.sh BENCH_BUILD_DIR
# The build folder holds kestu_cipher_call_bench (the bench preset's).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=$1
work=$build/python-bench
rm -rf "$work"
wheel=$(scripts/wheel "$work/dist")
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --quiet --no-index --no-deps "$wheel"
# From the work folder: the tree's package folder is not the one imported.
tree=$PWD
cd "$work"
venv/bin/python "$tree/bench/python_bench.py" "$tree/examples/python/kestu_recipe.py" \
  --library-bench "$tree/$build/kestu_cipher_call_bench"
