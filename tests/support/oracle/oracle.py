"""The cipher's rules rebuilt from independent parts, for the Python checks:
hashlib's MD5, the base64 module, the openssl command line for DES-ECB, and
the forms the commands give their texts (escapes, trimming).

The checks import it from here:
    sys.path.insert(0, <tests/support/oracle>)
    import oracle
"""
import base64
import hashlib
import re
import subprocess

MARK = b"\xef\xbb\xbf"

_ESCAPES = ((b"+", b"%2B"), (b"/", b"%2F"), (b"=", b"%3D"))


def derived_key(key):
    """The cipher key of a key text (bytes): the first 8 digits of its MD5."""
    return hashlib.md5(key).hexdigest()[:8].encode("ascii")


def des_ecb(data, key, decipher=False):
    """DES-ECB of whole blocks, no padding, under the 8-byte key, by openssl."""
    if not data:
        return b""
    command = ["openssl", "enc", "-des-ecb", "-nosalt", "-nopad", "-K", key.hex(),
               "-provider", "legacy", "-provider", "default"] + (["-d"] if decipher else [])
    return subprocess.run(command, input=data, capture_output=True, check=True).stdout


def pad(data):
    """PKCS #5 padding: n bytes of value n, n = 1..8."""
    n = 8 - len(data) % 8
    return data + bytes([n]) * n


def unpad(data):
    """The lenient unpadding: the last byte read as signed says how many go."""
    last = data[-1] - 256 if data and data[-1] >= 128 else (data[-1] if data else 0)
    return data[:min(max(len(data) - last, 0), len(data))]


def cut_at_zero(data):
    return data.split(b"\0", 1)[0]


def encrypt_text(data, key):
    """The text cipher: Base64 of the padded bytes enciphered under the key text's derived key."""
    return base64.b64encode(des_ecb(pad(data), derived_key(key)))


def unescape(escaped_text):
    """Undoes the three escapes an Encryption result holds (bytes or str, as given)."""
    is_text = isinstance(escaped_text, str)
    data = escaped_text.encode("latin-1") if is_text else escaped_text
    for plain, escaped in _ESCAPES:
        data = data.replace(escaped, plain)
    return data.decode("latin-1") if is_text else data


def is_escaped_base64(text):
    """Whether bytes have the form of an Encryption result: escaped Base64 of
    whole blocks, never empty."""
    if not re.fullmatch(rb"(?:[A-Za-z0-9]|%2B|%2F|%3D)+", text):
        return False
    whole_groups = rb"(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?"
    return re.fullmatch(whole_groups, unescape(text)) is not None


def trimmed(text):
    """What Decryption delivers of a text: ASCII and full-width spaces trimmed at both ends."""
    return text.strip(" \u3000")
