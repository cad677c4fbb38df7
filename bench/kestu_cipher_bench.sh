#!/usr/bin/env bash
# kestu-cipher on a large file of lines, one process each way, streaming:
# wall time, MB/s and peak memory, beside openssl enc -des-ecb plus base64 on
# the same bytes. The same run on a tenth of the file shows that memory does
# not grow with the input.
#   bench/kestu_cipher_bench.sh KESTU-CIPHER WORK-DIR [MIB]
set -euo pipefail

tool=$1
work=$2
mib=${3:-100}
key='bench key 密钥'
mkdir -p "$work"

[ -x /usr/bin/time ] || { echo "kestu_cipher_bench: /usr/bin/time (GNU time) is needed" >&2; exit 1; }

# Lines of 0 to 160 bytes, ASCII and Chinese mixed, the same every run.
make_lines() {
  python3 - "$1" "$2" <<'EOF'
import random, sys
path, size = sys.argv[1], int(sys.argv[2])
rng = random.Random(2024)
words = ["order", "12345", "中文", "测试数据", "user@example.com", "价格", "x+y/z=", "软件管理", "ok", "—"]
with open(path, "w", encoding="utf-8", newline="\n") as out:
    written = 0
    block = []
    while written < size:
        line = " ".join(rng.choice(words) for _ in range(rng.randint(0, 16)))
        block.append(line)
        written += len(line.encode()) + 1
        if len(block) == 10000:
            out.write("\n".join(block) + "\n")
            block = []
    if block:
        out.write("\n".join(block) + "\n")
EOF
}

# Runs a command line under GNU time; prints "seconds peak-KiB".
measure() {
  local stats=$work/time.txt
  /usr/bin/time -f '%e %M' -o "$stats" bash -c "$1"
  cat "$stats"
}

row() {  # label input-bytes "seconds kib"
  local label=$1 bytes=$2 seconds kib
  read -r seconds kib <<<"$3"
  awk -v l="$label" -v b="$bytes" -v s="$seconds" -v k="$kib" 'BEGIN {
    mbs = s > 0 ? b / 1048576 / s : 0
    printf "  %-44s %8.2f s %9.1f MiB/s %9.1f MiB peak\n", l, s, mbs, k / 1024 }'
}

derived_hex=$(printf '%s' "$key" | iconv -f UTF-8 -t GBK | md5sum | cut -c1-8 | tr -d '\n' | od -An -tx1 | tr -d ' \n')
openssl_enc="openssl enc -des-ecb -nosalt -K $derived_hex -provider legacy -provider default"

for size in $((mib / 10)) "$mib"; do
  [ "$size" -ge 1 ] || continue
  plain=$work/plain-$size.txt
  [ -f "$plain" ] || make_lines "$plain" $((size * 1048576))
  bytes=$(stat -c %s "$plain")
  lines=$(wc -l <"$plain")
  echo "== $size MiB of lines ($bytes bytes, $lines lines), key '$key'"
  for form in command raw; do
    enc=$work/cipher-$form.txt
    back=$work/back-$form.txt
    row "kestu-cipher encrypt --lines --form $form" "$bytes" \
      "$(measure "'$tool' encrypt --lines --form $form --key '$key' <'$plain' >'$enc'")"
    row "kestu-cipher decrypt --lines --form $form" "$bytes" \
      "$(measure "'$tool' decrypt --lines --form $form --key '$key' <'$enc' >'$back'")"
    if [ "$form" = raw ]; then
      cmp -s "$plain" "$back" || { echo "kestu_cipher_bench: raw round trip differs" >&2; exit 1; }
    else
      # The command form trims spaces at both ends of each line.
      sed 's/^ *//; s/ *$//' "$plain" | cmp -s - "$back" ||
        { echo "kestu_cipher_bench: command round trip differs" >&2; exit 1; }
    fi
    rm -f "$enc" "$back"
  done
  row "openssl enc -des-ecb | base64 (whole file)" "$bytes" \
    "$(measure "$openssl_enc <'$plain' | base64 -w0 >'$work/openssl.b64'")"
  row "base64 -d | openssl enc -d -des-ecb" "$bytes" \
    "$(measure "base64 -d <'$work/openssl.b64' | $openssl_enc -d >'$work/openssl.back'")"
  cmp -s "$plain" "$work/openssl.back" || { echo "kestu_cipher_bench: openssl round trip differs" >&2; exit 1; }
  rm -f "$work/openssl.b64" "$work/openssl.back"
done
echo "MiB/s: plain-text bytes per second of wall time; peak: the largest resident set of the run."
