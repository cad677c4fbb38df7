#!/usr/bin/env bash
# Kestu cipher texts with the openssl command line (OpenSSL 3: DES lives in
# the legacy provider), iconv and coreutils. See docs/format.md.
#
#   kestu-recipe.sh check [VECTORS]        checks every function below against
#                                          tests/data/vectors.tsv
#   kestu-recipe.sh encrypt KEY TEXT       what Encryption(TEXT, KEY) delivers
#   kestu-recipe.sh reply KEY TEXT         the same, plain Base64: for Decryption
#   kestu-recipe.sh decrypt KEY CIPHER     the text of a command-form cipher text
#   kestu-recipe.sh encrypt-raw KEY TEXT   what DES标准加密(TEXT, KEY) returns
#   kestu-recipe.sh decrypt-raw KEY CIPHER
#   kestu-recipe.sh batch                  one request a line on standard input:
#                                          ACTION, KEY and TEXT as hex of UTF-8,
#                                          separated by tabs; answers "ok" and the
#                                          result as hex of UTF-8, or "refused" and why
#
# Texts and keys on the command line are UTF-8; keys (and raw-form texts)
# are used as their GBK bytes, as a script holds them. Inside, every text is
# carried as hex: shell variables hold no zero byte and command substitution
# drops line ends at the end, and decryption gives the text exactly.
set -uo pipefail
export LC_ALL=C

# DES-ECB with PKCS #5 padding, no salt, bytes in and out. Without
# "-provider legacy" OpenSSL 3 answers "unsupported" for des-ecb.
des() { openssl enc -des-ecb -nosalt -provider legacy -provider default "$@"; }

hex() { od -An -v -tx1 | tr -d ' \n'; }
unhex() { printf '%b' "$(printf '%s' "$1" | sed 's/../\\x&/g')"; }
fail() { echo "$*" >&2; return 1; }

# The text (UTF-8 hex) of GBK bytes (hex) a script can hold: no zero byte (a
# script's text ends there), code page 936 (glibc's CP936, with "€" at 0x80)
# that comes back as it was.
from_gbk() {
  local utf8
  utf8=$(read_gbk "$1") || return
  [ "$(unhex "$utf8" | iconv -f UTF-8 -t CP936 | hex)" = "$1" ] || { fail "not code page 936"; return; }
  printf '%s' "$utf8"
}

read_gbk() {
  [[ $1 =~ ^(..)*00 ]] && { fail "a zero byte"; return; }
  unhex "$1" | iconv -f CP936 -t UTF-8 2>/dev/null | hex || fail "not code page 936"
}

# The GBK bytes (hex) a script holds for a text (UTF-8 hex); iconv names the
# position of a character GBK cannot hold.
to_gbk() {
  local gbk
  gbk=$(unhex "$1" | iconv -f UTF-8 -t CP936 | hex) || return
  [ "$(read_gbk "$gbk")" = "$1" ] || { fail "a text that does not come back from GBK as it was"; return; }
  printf '%s' "$gbk"
}

# The DES key for -K, from the key's GBK bytes (hex): the first 8 lower-case
# hex digits of their MD5, taken as 8 ASCII bytes.
des_key() { unhex "$1" | openssl md5 -r | cut -c1-8 | tr -d '\n' | hex; }

escape() { local text=${1//+/%2B}; text=${text//\//%2F}; printf '%s' "${text//=/%3D}"; }
# Undoes the three escapes, in either case.
unescape() { local text=${1//%2[Bb]/+}; text=${text//%2[Ff]/\/}; printf '%s' "${text//%3[Dd]/=}"; }

# Base64 of the bytes (hex) enciphered under KEYHEX, des_key's output.
encipher() { unhex "$1" | des -K "$2" | base64 -w0; }

# The bytes (hex) of a cipher text; fails for what no encryption gives:
# Base64 not as an encoder writes it, not whole blocks, bad padding
# (openssl's "bad decrypt": a wrong key, mostly).
decipher() {
  local data
  data=$(printf '%s' "$1" | base64 -d 2>/dev/null | hex)
  # base64 -d skips line ends and takes stray low bits: only the encoder's own spelling is a cipher text.
  [ "$(unhex "$data" | base64 -w0)" = "$1" ] || { fail "not Base64 as an encoder writes it"; return; }
  [[ $data =~ ^(.{16})+$ ]] || { fail "not whole 8-byte blocks"; return; }
  unhex "$data" | des -d -K "$2" 2>/dev/null | hex || fail "wrong key or damaged cipher text: bad padding"
}

# Command form. TEXT is UTF-8 hex; what Encryption(TEXT, KEY) delivers,
# escaped or (reply) plain.
encrypt_command_plain() { to_gbk "$1" >/dev/null && encipher "efbbbf$1" "$2"; }
encrypt_command() { local cipher; cipher=$(encrypt_command_plain "$@") && escape "$cipher"; }
# The exact text (UTF-8 hex) of a command-form cipher text, escaped or plain.
decrypt_command() {
  local data
  # Base64 and the escapes alone, so that no line end is lost in the substitution below.
  [[ $1 =~ ^([A-Za-z0-9+/=]|%2[BbFf]|%3[Dd])*$ ]] || { fail "not Base64"; return; }
  data=$(decipher "$(unescape "$1")" "$2") || return
  [ -z "$data" ] && return
  [[ $data == efbbbf* ]] || { fail "wrong key or damaged cipher text: no byte-order mark"; return; }
  # What no script can hold (or is not UTF-8), no script enciphered.
  to_gbk "${data:6}" >/dev/null && printf '%s' "${data:6}"
}

# Raw form: the GBK bytes (hex) as they are, once they are a text a script can hold.
encrypt_raw() { from_gbk "$1" >/dev/null && encipher "$1" "$2"; }
decrypt_raw() { local data; data=$(decipher "$1" "$2") && from_gbk "$data" >/dev/null && printf '%s' "$data"; }

# An action of the command line: KEY and TEXT as UTF-8 hex, the result as
# what the command line prints (cipher texts, UTF-8 texts), in hex.
run_action() {
  local key gbk cipher
  key=$(to_gbk "$2") || return
  key=$(des_key "$key")
  # The cipher text as it is: a zero byte cannot be in a variable, and "x"
  # keeps the line ends at its end from command substitution.
  [[ $3 =~ ^(..)*00 ]] && [[ $1 == decrypt* ]] && { fail "not Base64: a zero byte"; return; }
  cipher=$(unhex "$3"; echo x)
  cipher=${cipher%x}
  case $1 in
    encrypt) encrypt_command "$3" "$key" | hex ;;
    reply) encrypt_command_plain "$3" "$key" | hex ;;
    decrypt) decrypt_command "$cipher" "$key" ;;
    encrypt-raw) gbk=$(to_gbk "$3") && encrypt_raw "$gbk" "$key" | hex ;;
    decrypt-raw) gbk=$(decrypt_raw "$cipher" "$key") && from_gbk "$gbk" ;;
    *) fail "unknown action $1" ;;
  esac
}

batch() {
  local line fields result errors
  errors=$(mktemp) || return
  while IFS= read -r line; do
    # Split at each tab: read would run empty fields (the empty key) together.
    mapfile -t -d $'\t' fields < <(printf '%s' "$line")
    if result=$(run_action "${fields[0]}" "${fields[1]:-}" "${fields[2]:-}" 2>"$errors"); then
      printf 'ok\t%s\n' "$result"
    else
      printf 'refused\t%s\n' "$(tr '\n' ' ' <"$errors")"
    fi
  done
  rm -f "$errors"
}

check() {
  local vectors=$1 rows=0 passed=0 failed=0 line
  local -a f
  local -A col=()
  while IFS= read -r line; do
    [[ -z $line || $line == \#* ]] && continue
    mapfile -t -d $'\t' f < <(printf '%s' "$line")
    if [ ${#col[@]} -eq 0 ]; then
      local i
      for i in "${!f[@]}"; do col[${f[$i]}]=$i; done
      continue
    fi
    local name=${f[${col[name]}]} text_gbk=${f[${col[text_gbk]}]} command=${f[${col[command]}]}
    local raw=${f[${col[raw]}]} key text
    rows=$((rows + 1))
    key=$(des_key "${f[${col[key_gbk]}]}")
    if ! text=$(from_gbk "$text_gbk"); then
      failed=$((failed + 1))
      echo "$name: the row's text is not code page 936"
      continue
    fi
    local -a results=(
      "encrypt|$(encrypt_command "$text" "$key" 2>&1)|$command"
      "plain Base64|$(encrypt_command_plain "$text" "$key" 2>&1)|$(unescape "$command")"
      "decrypt|$(decrypt_command "$command" "$key" 2>&1)|$text"
      "decrypt plain|$(decrypt_command "$(unescape "$command")" "$key" 2>&1)|$text"
      "encrypt-raw|$(encrypt_raw "$text_gbk" "$key" 2>&1)|$raw"
      "decrypt-raw|$(decrypt_raw "$raw" "$key" 2>&1)|$text_gbk"
    )
    local result what got wanted
    for result in "${results[@]}"; do
      IFS='|' read -r what got wanted <<<"$result"
      if [ "$got" = "$wanted" ]; then
        passed=$((passed + 1))
      else
        failed=$((failed + 1))
        echo "$name: $what gave '${got:0:80}', not '${wanted:0:80}'"
      fi
    done
  done <"$vectors"
  echo "openssl recipe: $rows vectors, both forms, both directions"
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ] && [ "$rows" -gt 0 ]
}

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
action=${1:-check}
if [ "$action" = check ] && [ $# -le 2 ]; then
  check "${2:-$here/../../tests/data/vectors.tsv}"
  exit
fi
if [ "$action" = batch ] && [ $# -eq 1 ]; then
  batch
  exit
fi
if [ $# -ne 3 ]; then
  sed -n '2,15s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2
  exit 2
fi
result=$(run_action "$action" "$(printf '%s' "$2" | hex)" "$(printf '%s' "$3" | hex)") || exit 4
unhex "$result"
echo
