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
#
# Texts and keys on the command line are UTF-8; keys (and raw-form texts)
# are used as their GBK bytes, as a script holds them.
set -uo pipefail
export LC_ALL=C

# DES-ECB with PKCS #5 padding, no salt, Base64 on one line. Without
# "-provider legacy" OpenSSL 3 answers "unsupported" for des-ecb.
des() { openssl enc -des-ecb -nosalt -provider legacy -provider default -a -A "$@"; }

# The DES key for -K, from the key's GBK bytes on standard input: the first
# 8 lower-case hex digits of their MD5, taken as 8 ASCII bytes.
des_key() { openssl md5 -r | cut -c1-8 | tr -d '\n' | hex; }

hex() { od -An -v -tx1 | tr -d ' \n'; }
unhex() { printf '%b' "$(printf '%s' "$1" | sed 's/../\\x&/g')"; }
to_gbk() { iconv -f UTF-8 -t CP936; }
from_gbk() { iconv -f CP936 -t UTF-8; }

escape() { sed -e 's/+/%2B/g' -e 's,/,%2F,g' -e 's/=/%3D/g'; }
unescape() { sed -e 's/%2B/+/g' -e 's,%2F,/,g' -e 's/%3D/=/g'; }

# Command form. KEYHEX is des_key's output; the text is UTF-8 on stdin.
encrypt_command_plain() { { printf '\357\273\277'; cat; } | des -K "$1"; echo; }
encrypt_command() { encrypt_command_plain "$1" | escape; }
# The cipher text (escaped or plain) on stdin; the UTF-8 text, mark removed,
# on stdout. A wrong key or a damaged text: "bad decrypt" and exit 1.
decrypt_command() { unescape | des -d -K "$1" | sed '1s/^\xEF\xBB\xBF//'; }

# Raw form: the bytes as they are (GBK for a script's text).
encrypt_raw() { des -K "$1"; echo; }
decrypt_raw() { des -d -K "$1"; }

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
    local raw=${f[${col[raw]}]} key text_utf8
    key=$(unhex "${f[${col[key_gbk]}]}" | des_key)
    text_utf8=$(unhex "$text_gbk" | from_gbk | hex)
    rows=$((rows + 1))
    local -a results=(
      "encrypt|$(unhex "$text_utf8" | encrypt_command "$key")|$command"
      "plain Base64|$(unhex "$text_utf8" | encrypt_command_plain "$key")|$(unescape <<<"$command")"
      "decrypt|$(decrypt_command "$key" <<<"$command" | hex)|$text_utf8"
      "decrypt plain|$(unescape <<<"$command" | decrypt_command "$key" | hex)|$text_utf8"
      "encrypt-raw|$(unhex "$text_gbk" | encrypt_raw "$key")|$raw"
      "decrypt-raw|$(decrypt_raw "$key" <<<"$raw" | hex)|$text_gbk"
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
if [ $# -ne 3 ]; then
  sed -n '2,15s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2
  exit 2
fi
key=$(printf '%s' "$2" | to_gbk | des_key) || exit 3
# Deciphered bytes are shown only once openssl has checked the padding.
case $action in
  encrypt) printf '%s' "$3" | encrypt_command "$key" ;;
  reply) printf '%s' "$3" | encrypt_command_plain "$key" ;;
  decrypt) text=$(decrypt_command "$key" <<<"$3") || exit 4; printf '%s\n' "$text" ;;
  encrypt-raw) printf '%s' "$3" | to_gbk | encrypt_raw "$key" ;;
  decrypt-raw) text=$(decrypt_raw "$key" <<<"$3" | from_gbk) || exit 4; printf '%s\n' "$text" ;;
  *) echo "unknown action $action" >&2; exit 2 ;;
esac
