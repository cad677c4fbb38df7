#!/usr/bin/python3
"""Kestu cipher texts in Python, with Debian's python3-pycryptodome (or
pycryptodome from pip) and the standard library. See docs/format.md.

  kestu_recipe.py check [VECTORS]       checks every function below against
                                        tests/data/vectors.tsv
  kestu_recipe.py encrypt KEY TEXT      what Encryption(TEXT, KEY) delivers
  kestu_recipe.py reply KEY TEXT        the same, plain Base64: for Decryption
  kestu_recipe.py decrypt KEY CIPHER    the text of a command-form cipher text
  kestu_recipe.py encrypt-raw KEY TEXT  what DES标准加密(TEXT, KEY) returns
  kestu_recipe.py decrypt-raw KEY CIPHER

Texts and keys on the command line are UTF-8; inside, keys (and raw-form
texts) are used as their GBK bytes, as a script holds them.
"""
import base64
import hashlib
import os
import sys

try:
    from Cryptodome.Cipher import DES  # Debian's python3-pycryptodome
    from Cryptodome.Util.Padding import pad, unpad
except ImportError:
    from Crypto.Cipher import DES  # pycryptodome from pip
    from Crypto.Util.Padding import pad, unpad

MARK = b"\xef\xbb\xbf"  # the byte-order mark the command form puts in front
ESCAPES = {"+": "%2B", "/": "%2F", "=": "%3D"}


def gbk(value):
    """A key or raw-form text as the GBK bytes a script holds."""
    return value if isinstance(value, bytes) else value.encode("gbk")


def des_key(key):
    """The DES key: the first 8 lower-case hex digits of MD5(key's GBK bytes), as ASCII bytes."""
    return hashlib.md5(gbk(key)).hexdigest()[:8].encode("ascii")


def encipher(data, key):
    return base64.b64encode(DES.new(des_key(key), DES.MODE_ECB).encrypt(pad(data, 8))).decode("ascii")


def decipher(cipher_text, key):
    """Raises ValueError for a wrong key or a damaged text (padding is checked)."""
    data = base64.b64decode(cipher_text, validate=True)
    return unpad(DES.new(des_key(key), DES.MODE_ECB).decrypt(data), 8)


def escape(base64_text):
    return "".join(ESCAPES.get(c, c) for c in base64_text)


def unescape(text):
    for plain, escaped in ESCAPES.items():
        text = text.replace(escaped, plain)
    return text


def encrypt_command(text, key, escaped=True):
    """What Encryption(text, key) delivers; escaped=False gives plain Base64,
    the form a script's Decryption reads."""
    cipher_text = encipher(MARK + text.encode("utf-8"), key)
    return escape(cipher_text) if escaped else cipher_text


def decrypt_command(cipher_text, key):
    """The text of a command-form cipher text, escaped or plain."""
    data = decipher(unescape(cipher_text), key)
    return (data[len(MARK):] if data.startswith(MARK) else data).decode("utf-8")


def encrypt_raw(text, key):
    """What DES标准加密(text, key) returns: the text's bytes as they are."""
    return encipher(gbk(text), key)


def decrypt_raw(cipher_text, key):
    """The bytes DES标准解密 reads back (GBK for a script's text)."""
    return decipher(cipher_text, key)


def read_vectors(path):
    rows, columns = [], None
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if columns is None:
                columns = line.split("\t")
                continue
            rows.append(dict(zip(columns, line.split("\t"))))
    return rows


def check(path):
    rows = read_vectors(path)
    failures = []
    for row in rows:
        text_gbk, key_gbk = bytes.fromhex(row["text_gbk"]), bytes.fromhex(row["key_gbk"])
        text, key = text_gbk.decode("gbk"), key_gbk.decode("gbk")
        results = [
            ("encrypt", lambda: encrypt_command(text, key), row["command"]),
            ("plain Base64", lambda: encrypt_command(text, key, escaped=False), unescape(row["command"])),
            ("decrypt", lambda: decrypt_command(row["command"], key), text),
            ("decrypt plain", lambda: decrypt_command(unescape(row["command"]), key), text),
            ("encrypt-raw", lambda: encrypt_raw(text_gbk, key_gbk), row["raw"]),
            ("decrypt-raw", lambda: decrypt_raw(row["raw"], key_gbk), text_gbk),
        ]
        for what, run, wanted in results:
            try:
                got = run()
            except (ValueError, UnicodeError) as error:
                got = error
            if got != wanted:
                failures.append("%s: %s gave %.100r, not %.100r" % (row["name"], what, got, wanted))
    print("\n".join(failures + ["python recipe: %d vectors, both forms, both directions" % len(rows),
                                "%d passed, %d failed" % (len(rows) * 6 - len(failures), len(failures))]))
    return 1 if failures or not rows else 0


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    if len(argv) == 1 or (argv[1] == "check" and len(argv) <= 3):
        return check(argv[2] if len(argv) > 2 else os.path.join(here, "..", "..", "tests", "data", "vectors.tsv"))
    actions = {
        "encrypt": lambda key, text: encrypt_command(text, key),
        "reply": lambda key, text: encrypt_command(text, key, escaped=False),
        "decrypt": lambda key, text: decrypt_command(text, key),
        "encrypt-raw": lambda key, text: encrypt_raw(text, key),
        "decrypt-raw": lambda key, text: decrypt_raw(text, key).decode("gbk"),
    }
    if len(argv) != 4 or argv[1] not in actions:
        sys.stderr.write(__doc__)
        return 2
    try:
        print(actions[argv[1]](argv[2], argv[3]))
    except (ValueError, UnicodeError) as error:
        sys.stderr.write("wrong key or damaged cipher text: %s\n" % error)
        return 4
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
