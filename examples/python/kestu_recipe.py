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
  kestu_recipe.py batch                 one request a line on standard input:
                                        ACTION, KEY and TEXT as hex of UTF-8,
                                        separated by tabs; answers "ok" and the
                                        result as hex of UTF-8, or "refused" and why

Texts and keys on the command line are UTF-8; inside, keys (and raw-form
texts) are used as their GBK bytes, as a script holds them. Decryption is
strict and gives the text exactly as it was enciphered.
"""
import base64
import codecs
import hashlib
import os
import re
import sys

try:
    from Cryptodome.Cipher import DES  # Debian's python3-pycryptodome
    from Cryptodome.Util.Padding import pad, unpad
except ImportError:
    from Crypto.Cipher import DES  # pycryptodome from pip
    from Crypto.Util.Padding import pad, unpad

MARK = b"\xef\xbb\xbf"  # the byte-order mark the command form puts in front
ESCAPES = {"+": "%2B", "/": "%2F", "=": "%3D"}
UNESCAPES = {escaped: plain for plain, escaped in ESCAPES.items()}


def _euro(error):
    """Code page 936, which scripts run on, has "€" as the byte 0x80; Python's gbk codec lacks it."""
    if isinstance(error, UnicodeEncodeError) and set(error.object[error.start:error.end]) == {"€"}:
        return b"\x80" * (error.end - error.start), error.end
    if isinstance(error, UnicodeDecodeError) and error.object[error.start] == 0x80:
        return "€", error.start + 1
    raise error


codecs.register_error("kestu-euro", _euro)


def from_gbk(data):
    """The text of GBK bytes a script can hold: code page 936, and no zero
    byte (a script's text ends there). Raises ValueError for others."""
    if b"\0" in data:
        raise ValueError("a zero byte at byte %d" % data.index(b"\0"))
    return data.decode("gbk", "kestu-euro")


def gbk(value):
    """A text or key as the GBK bytes a script holds (bytes are taken as they
    are, once they are such a text). Refuses a character GBK cannot hold."""
    if isinstance(value, bytes):
        from_gbk(value)
        return value
    try:
        data = value.encode("gbk", "kestu-euro")
    except UnicodeEncodeError as error:
        raise ValueError("a character that GBK cannot hold at index %d" % error.start) from None
    if from_gbk(data) != value:
        raise ValueError("a text that does not come back from GBK as it was")
    return data


def des_key(key):
    """The DES key: the first 8 lower-case hex digits of MD5(key's GBK bytes), as ASCII bytes."""
    return hashlib.md5(gbk(key)).hexdigest()[:8].encode("ascii")


def encipher(data, key):
    return base64.b64encode(DES.new(des_key(key), DES.MODE_ECB).encrypt(pad(data, 8))).decode("ascii")


def decipher(cipher_text, key):
    """Raises ValueError for what no encryption gives: Base64 not as an
    encoder writes it, not whole blocks, bad padding (a wrong key, mostly)."""
    data = base64.b64decode(cipher_text, validate=True)
    # The decoder takes stray low bits: only the encoder's own spelling is a cipher text.
    if base64.b64encode(data).decode("ascii") != cipher_text:
        raise ValueError("not Base64 as an encoder writes it")
    return unpad(DES.new(des_key(key), DES.MODE_ECB).decrypt(data), 8)


def escape(base64_text):
    return "".join(ESCAPES.get(c, c) for c in base64_text)


def unescape(text):
    """Undoes the three escapes, in either case."""
    return re.sub("%(2B|2F|3D)", lambda found: UNESCAPES[found.group(0).upper()], text, flags=re.IGNORECASE)


def encrypt_command(text, key, escaped=True):
    """What Encryption(text, key) delivers; escaped=False gives plain Base64,
    the form a script's Decryption reads."""
    gbk(text)  # a text no script can hold is refused
    cipher_text = encipher(MARK + text.encode("utf-8"), key)
    return escape(cipher_text) if escaped else cipher_text


def decrypt_command(cipher_text, key):
    """The exact text of a command-form cipher text, escaped or plain."""
    data = decipher(unescape(cipher_text), key)
    if data and not data.startswith(MARK):
        raise ValueError("wrong key or damaged cipher text: no byte-order mark")
    text = data[len(MARK):].decode("utf-8")
    gbk(text)  # what no script can hold, no script enciphered
    return text


def encrypt_raw(text, key):
    """What DES标准加密(text, key) returns: the text's GBK bytes as they are."""
    return encipher(gbk(text), key)


def decrypt_raw(cipher_text, key):
    """The GBK bytes DES标准解密 reads back, once they are a text a script can hold."""
    data = decipher(cipher_text, key)
    from_gbk(data)
    return data


ACTIONS = {
    "encrypt": lambda key, text: encrypt_command(text, key),
    "reply": lambda key, text: encrypt_command(text, key, escaped=False),
    "decrypt": lambda key, text: decrypt_command(text, key),
    "encrypt-raw": lambda key, text: encrypt_raw(text, key),
    "decrypt-raw": lambda key, text: from_gbk(decrypt_raw(text, key)),
}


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
    passed, failures = 0, []
    for row in rows:
        text_gbk, key_gbk = bytes.fromhex(row["text_gbk"]), bytes.fromhex(row["key_gbk"])
        try:
            text, key = from_gbk(text_gbk), from_gbk(key_gbk)
        except ValueError as error:
            failures.append("%s: the row's text or key: %s" % (row["name"], error))
            continue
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
            except ValueError as error:
                got = "refused: %s" % error
            if got == wanted:
                passed += 1
            else:
                failures.append("%s: %s gave %.100r, not %.100r" % (row["name"], what, got, wanted))
    print("\n".join(failures + ["python recipe: %d vectors, both forms, both directions" % len(rows),
                                "%d passed, %d failed" % (passed, len(failures))]))
    return 1 if failures or not rows else 0


def batch(lines, out):
    """One request a line: ACTION, KEY and TEXT as hex of UTF-8, separated by
    tabs; answers "ok" and the result as hex of UTF-8, or "refused" and why."""
    for line in lines:
        action, key, text = line.rstrip("\n").split("\t")
        try:
            result = ACTIONS[action](bytes.fromhex(key).decode("utf-8"), bytes.fromhex(text).decode("utf-8"))
            out.write("ok\t%s\n" % result.encode("utf-8").hex())
        except ValueError as error:
            out.write("refused\t%s\n" % error)
    return 0


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    if len(argv) == 1 or (argv[1] == "check" and len(argv) <= 3):
        return check(argv[2] if len(argv) > 2 else os.path.join(here, "..", "..", "tests", "data", "vectors.tsv"))
    if argv[1:] == ["batch"]:
        return batch(sys.stdin, sys.stdout)
    if len(argv) != 4 or argv[1] not in ACTIONS:
        sys.stderr.write(__doc__)
        return 2
    try:
        print(ACTIONS[argv[1]](argv[2], argv[3]))
    except ValueError as error:
        sys.stderr.write("%s\n" % error)
        return 4
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
