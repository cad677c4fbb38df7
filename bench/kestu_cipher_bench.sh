#!/usr/bin/env bash
# kestu-cipher --lines on a file of lines (ASCII and Chinese mixed), each
# direction and form with --threads 1, 2 and one per processor, beside the
# openssl enc -des-ecb plus base64 pipeline on the same bytes, in the same
# run: wall time, MiB/s, the ratio to the pipeline and peak memory, on a
# tenth of the file and on the whole file (the memory stays flat). Every
# output of the tool is compared byte for byte with the per-text path's
# (--per-text: each line through the library's one-text call). Then the
# peak memory of one long ASCII text: as one text and as one --lines line,
# each direction and form, against the text's size.
#   bench/kestu_cipher_bench.sh KESTU-CIPHER WORK-DIR [MIB]
set -euo pipefail

tool=$1
work=$2
mib=${3:-100}
key='bench key 密钥'
mkdir -p "$work"

[ -x /usr/bin/time ] || { echo "kestu_cipher_bench: /usr/bin/time (GNU time) is needed" >&2; exit 1; }
processors=$(nproc)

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

# Runs a command, standard input and output redirected to files, under GNU
# time for its peak memory, KESTU_BENCH_RUNS times (5 unless set); prints
# "seconds peak-KiB": the best wall time (to the microsecond) and the largest
# peak, so that a shared machine's noise does not decide a row. The
# pipelines run under bash -c: their peak is the largest process's.
runs=${KESTU_BENCH_RUNS:-5}
measure() {  # IN OUT COMMAND...
  local in=$1 out=$2 stats=$work/time.txt start end best="" peak=0 run seconds kib
  shift 2
  for ((run = 0; run < runs; run++)); do
    start=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$stats" "$@" <"$in" >"$out"
    end=$EPOCHREALTIME
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    kib=$(cat "$stats")
    if [ -z "$best" ] || awk -v s="$seconds" -v b="$best" 'BEGIN { exit !(s < b) }'; then best=$seconds; fi
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  echo "$best $peak"
}

# label plain-bytes "seconds kib" [reference-seconds]
row() {
  local label=$1 bytes=$2 seconds kib reference=${4:-}
  read -r seconds kib <<<"$3"
  awk -v l="$label" -v b="$bytes" -v s="$seconds" -v k="$kib" -v r="$reference" 'BEGIN {
    mbs = s > 0 ? b / 1048576 / s : 0
    ratio = (r != "" && s > 0) ? sprintf("%6.1fx", r / s) : "       "
    printf "  %-48s %7.3f s %8.1f MiB/s  %s %7.1f MiB peak\n", l, s, mbs, ratio, k / 1024 }'
}

same() {  # FILE REFERENCE WHAT
  cmp -s "$1" "$2" || { echo "kestu_cipher_bench: $3 differs from the per-text path's output" >&2; exit 1; }
}

derived_hex=$(printf '%s' "$key" | iconv -f UTF-8 -t GBK | md5sum | cut -c1-8 | tr -d '\n' | od -An -tx1 | tr -d ' \n')
openssl_enc="openssl enc -des-ecb -nosalt -K $derived_hex -provider legacy -provider default"

echo "Processors: $processors. Each row: wall time, MiB/s of plain text, the speed-up over the openssl"
echo "pipeline of the same direction (its time over this row's), and peak resident memory;"
echo "the best time and the largest peak of $runs runs each."
echo "kestu-cipher --lines reads line by line and for each line checks the text (UTF-8 -> GBK),"
echo "re-encodes it (command form: GBK -> UTF-8 behind the byte-order mark), pads and enciphers it"
echo "(DES-ECB), writes its Base64 (command form: escaped) on its own line; decrypt reverses each"
echo "step per line and checks the padding. The openssl pipeline treats the whole file as one text:"
echo "one padding, one DES-ECB stream, one Base64 stream (base64 -w0), nothing per line."

for size in $((mib / 10)) "$mib"; do
  [ "$size" -ge 1 ] || continue
  plain=$work/plain-$size.txt
  [ -f "$plain" ] || make_lines "$plain" $((size * 1048576))
  bytes=$(stat -c %s "$plain")
  lines=$(wc -l <"$plain")
  echo "== $size MiB of lines ($bytes bytes, $lines lines), key '$key'"

  stats=$(measure "$plain" "$work/openssl.b64" bash -c "$openssl_enc | base64 -w0")
  openssl_enc_s=${stats% *}
  row "openssl enc -des-ecb | base64 -w0" "$bytes" "$stats"
  stats=$(measure "$work/openssl.b64" "$work/openssl.back" bash -c "base64 -d | $openssl_enc -d")
  openssl_dec_s=${stats% *}
  row "base64 -d | openssl enc -d -des-ecb" "$bytes" "$stats"
  cmp -s "$plain" "$work/openssl.back" || { echo "kestu_cipher_bench: openssl round trip differs" >&2; exit 1; }
  rm -f "$work/openssl.b64" "$work/openssl.back"

  for form in command raw; do
    enc=$work/cipher-$form.txt
    back=$work/back-$form.txt
    # The reference outputs: every line through the one-text call, spread
    # over all processors.
    "$tool" encrypt --lines --per-text --threads "$processors" --form "$form" --key "$key" <"$plain" >"$enc"
    "$tool" decrypt --lines --per-text --threads "$processors" --form "$form" --key "$key" <"$enc" >"$back"
    for action in encrypt decrypt; do
      # Its input, the reference output and the openssl pipeline's seconds.
      if [ "$action" = encrypt ]; then
        input=$plain reference=$enc openssl_s=$openssl_enc_s
      else
        input=$enc reference=$back openssl_s=$openssl_dec_s
      fi
      for threads in 1 2 "$processors"; do
        row "kestu-cipher $action --form $form --threads $threads" "$bytes" \
          "$(measure "$input" "$work/out.txt" "$tool" "$action" --lines --threads "$threads" --form "$form" --key "$key")" \
          "$openssl_s"
        same "$work/out.txt" "$reference" "$action --form $form --threads $threads"
      done
    done
    cmp -s "$plain" "$back" || { echo "kestu_cipher_bench: $form round trip differs" >&2; exit 1; }
    rm -f "$enc" "$back" "$work/out.txt"
  done
done
echo "Every kestu-cipher output above is byte for byte the per-text path's; the round trips give the input back."

# One long ASCII text (no line end inside), through the one-text path and as
# one line of --lines: peak resident memory against the text's size.
long_mib=${KESTU_BENCH_LONG_MIB:-64}
long=$work/long-$long_mib.txt
[ -f "$long" ] || python3 -c '
import sys
size = int(sys.argv[1])
piece = b"ASCII text for the memory figure, 0123456789 "
with open(sys.argv[2], "wb") as out:
    out.write((piece * (size // len(piece) + 1))[:size] + b"\n")
' $((long_mib * 1048576)) "$long"
long_bytes=$(($(stat -c %s "$long") - 1))
echo "== one ASCII text of $long_mib MiB ($long_bytes bytes): peak memory"
memory_row() {  # LABEL "seconds kib"
  local seconds kib
  read -r seconds kib <<<"$2"
  awk -v l="$1" -v s="$seconds" -v k="$kib" -v b="$long_bytes" \
    'BEGIN { printf "  %-48s %7.3f s %8.1f MiB peak %5.2fx the text\n", l, s, k / 1024, k * 1024 / b }'
}
for form in command raw; do
  cipher=$work/long-cipher-$form.txt
  for mode in one-text lines; do
    mode_options=()
    [ "$mode" = lines ] && mode_options=(--lines --threads 1)
    memory_row "encrypt --form $form, $mode" \
      "$(measure "$long" "$cipher" "$tool" encrypt "${mode_options[@]}" --form "$form" --key "$key")"
    memory_row "decrypt --form $form, $mode" \
      "$(measure "$cipher" "$work/long-back.txt" "$tool" decrypt "${mode_options[@]}" --form "$form" --key "$key")"
    cmp -s "$long" "$work/long-back.txt" || { echo "kestu_cipher_bench: the long text's round trip differs" >&2; exit 1; }
  done
  rm -f "$cipher" "$work/long-back.txt"
done
