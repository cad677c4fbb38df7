#!/usr/bin/python3
"""Writes tests/data/vectors.tsv and tests/data/decryption-vectors.tsv: the
shared cipher-text vectors, as the plugin itself gives them.

  tools/vector-generator/generate_vectors.py [--build DIR] [--out-dir DIR]

Every case runs through Kestu.dll under Wine, by plugin-host.exe (from the
win32 build, --build, default build/win32) started through scripts/wine-run,
its texts given as exact bytes (plugin-host --hex-arguments):

  call Encryption TEXT KEY    the command-form cipher text (plugin-host --hex
                              also shows the parameter text the plugin got, so
                              the script checks that every byte arrived)
  encrypt TEXT KEY            DES标准加密: the raw-form cipher text
  call Decryption CIPHER KEY  what the script's Decryption delivers and returns
  decrypt CIPHER KEY          what DES标准解密 returns

vectors.tsv holds texts a script enciphers and reads back; decryption-
vectors.tsv holds cipher texts a script may be given that no Encryption made:
wrong keys, truncated and altered cipher texts, deciphered bytes that are not
UTF-8 or not GBK, raw-form cipher texts, cipher texts holding GBK characters.
Those inputs are made here with pycryptodome (Debian's python3-pycryptodome,
for the system's interpreter); every output comes from the plugin. The files
are written once and kept in the tree; the tests and the recipes under
examples/ check against them.
"""
import argparse
import base64
import hashlib
import itertools
import os
import subprocess
import sys
import tempfile

try:
    from Cryptodome.Cipher import DES  # Debian's python3-pycryptodome
except ImportError:
    try:
        from Crypto.Cipher import DES  # pycryptodome from pip
    except ImportError:
        sys.exit("no pycryptodome: scripts/setup installs python3-pycryptodome for /usr/bin/python3")

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

MARK = b"\xef\xbb\xbf"

VECTOR_COLUMNS = ["name", "text_gbk", "key_gbk", "command", "raw", "decryption_gbk", "text", "key"]

VECTOR_HEADER = """\
# Shared cipher-text vectors of the Kestu plugin, made by
# tools/vector-generator/generate_vectors.py from Kestu.dll under Wine.
# Do not edit by hand: run the generator again.
#
# UTF-8 text, one case a line, fields separated by one tab; lines starting
# with "#" are comments; the first other line names the columns:
#   name            the case's name
#   text_gbk        the plain text: its GBK (code page 936) bytes in lower-case
#                   hexadecimal, as a script holds it; empty for the empty text
#   key_gbk         the key text, the same way; empty for the empty key
#   command         what Encryption(text, key) delivers: Base64 with "+", "/"
#                   and "=" escaped as %2B, %2F and %3D
#   raw             what DES标准加密(text, key) returns: plain Base64
#   decryption_gbk  what Decryption(command with its escapes undone, key)
#                   delivers, as GBK hex: text_gbk less the spaces (ASCII and
#                   full-width) at both ends
#   text, key       text_gbk and key_gbk as readable UTF-8, for people only;
#                   the hex columns are exact
"""

DECRYPTION_COLUMNS = ["name", "cipher_gbk", "key_gbk", "decryption_gbk", "decryption_returns", "raw_gbk",
                      "raw_returns", "cipher", "key"]

DECRYPTION_HEADER = """\
# Decryption vectors of the Kestu plugin: cipher texts a script may be given
# that no Encryption made (wrong keys, truncated and altered cipher texts,
# deciphered bytes that are not UTF-8 or not in GBK, raw-form cipher texts,
# cipher texts holding GBK characters), and what the plugin makes of them.
# Made by tools/vector-generator/generate_vectors.py from Kestu.dll under
# Wine. Do not edit by hand: run the generator again.
#
# UTF-8 text, one case a line, fields separated by one tab; lines starting
# with "#" are comments; the first other line names the columns:
#   name                the case's name
#   cipher_gbk          the cipher text as given, its exact bytes (GBK, code
#                       page 936) in lower-case hexadecimal; empty for the
#                       empty text
#   key_gbk             the key text, the same way; empty for the empty key
#   decryption_gbk      what Decryption(cipher, key) delivers into the result
#                       buffer, the bytes before its NUL, in hexadecimal
#   decryption_returns  what that handler returns: "address" (the result
#                       buffer's) or "0"
#   raw_gbk             what DES标准解密(cipher, key) returns, in hexadecimal;
#                       empty when it returns null
#   raw_returns         "text" or "null"
#   cipher, key         cipher_gbk and key_gbk readable, for people only: a
#                       byte that is no printable character shows as \\xNN, a
#                       backslash as \\\\; the hex columns are exact
# No cipher text or key holds a comma (the command cuts its parameters
# there), "%" (servers undo the three escapes before reading) or a NUL, and
# no cipher text ends in a lead byte (0x81-0xFF), which would take the comma
# after it, so that the command showed its notice instead.
"""


# --- Code page 936 and the cipher, to make inputs ---------------------------

def cp936(text):
    """A text's bytes in code page 936: Python's gbk codec, plus "€" as 0x80,
    which that codec refuses."""
    return b"".join(b"\x80" if c == "€" else c.encode("gbk") for c in text)


def cp936_characters(data):
    """The bytes one character at a time: 0x81-0xFF take the next byte."""
    i = 0
    while i < len(data):
        width = 2 if data[i] > 0x80 and i + 1 < len(data) else 1
        yield data[i:i + width]
        i += width


def readable(data):
    """Code page 936 bytes for people: printable characters as they are, a
    backslash as two, any other byte as \\xNN."""
    shown = []
    for c in cp936_characters(data):
        if c == b"\x80":
            shown.append("€")
        elif c == b"\\":
            shown.append("\\\\")
        elif len(c) == 1 and 0x20 <= c[0] < 0x7f:
            shown.append(c.decode("ascii"))
        else:
            try:
                character = c.decode("gbk") if len(c) == 2 else None
            except UnicodeDecodeError:
                character = None
            shown.append(character if character else "".join("\\x%02X" % b for b in c))
    return "".join(shown)


def des_key(key_gbk):
    """The DES key of a key text: the ASCII of its MD5's first 8 hex digits."""
    return hashlib.md5(key_gbk).hexdigest()[:8].encode("ascii")


def encipher(data, key_gbk):
    """PKCS #5 padding, DES-ECB and Base64 of the bytes, as bytes."""
    n = 8 - len(data) % 8
    return base64.b64encode(DES.new(des_key(key_gbk), DES.MODE_ECB).encrypt(data + bytes([n]) * n))


def decipher_blocks(cipher, key_gbk, blocks):
    """The given 8-byte blocks of the strict Base64 cipher text, deciphered."""
    data = base64.b64decode(cipher)
    engine = DES.new(des_key(key_gbk), DES.MODE_ECB)
    return b"".join(engine.decrypt(data[8 * b:8 * b + 8]) for b in blocks)


def command_cipher(text, key):
    """What Encryption gives for a text, escapes undone."""
    return encipher(MARK + text.encode("utf-8"), cp936(key))


def wrong_key(cipher, right_key, wanted):
    """The first key text "wrong-N" under which the deciphered bytes are as wanted."""
    blocks = len(base64.b64decode(cipher)) // 8
    for n in itertools.count():
        key = "wrong-%d" % n
        if key != right_key and wanted(decipher_blocks(cipher, cp936(key), [0, blocks - 1])):
            return key
    return None


# --- plugin-host -------------------------------------------------------------

class PluginHost:
    """plugin-host.exe under scripts/wine-run, its output through a file."""

    def __init__(self, build):
        self.program = os.path.join(build, "plugin-host.exe")
        self.runner = os.path.join(ROOT, "scripts", "wine-run")
        if not os.path.exists(self.program):
            sys.exit("no %s: build the win32 preset first" % self.program)

    def run(self, *words):
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.call([self.runner, self.program, *words], stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=err)
            out.seek(0)
            err.seek(0)
            output = out.read().decode("utf-8")
            if code != 0:
                sys.exit("plugin-host %s: exit %d\n%s%s" % (" ".join(words), code, output,
                                                           err.read().decode("utf-8", "replace")))
        return [line.rstrip("\r") for line in output.split("\n")]

    def command(self, name, *pieces):
        """A handler called with the pieces joined by commas: (what it
        delivered, "address" or "0"), after checking that the plugin got
        exactly those bytes and showed no box."""
        lines = self.run("--hex", "--hex-arguments", "call", name, *[p.hex() for p in pieces])
        if any(line.startswith("--- message box") for line in lines):
            sys.exit("%s %s: the plugin showed a box\n%s" % (name, b",".join(pieces), "\n".join(lines)))
        fields = dict(line.split(": ", 1) for line in lines if ": " in line)
        if bytes.fromhex(fields["parameter text"]) != b",".join(pieces):
            sys.exit("%s: the plugin got %s, not %s" % (name, fields["parameter text"], b",".join(pieces).hex()))
        returned = {"the buffer address": "address", "0": "0"}[fields["returned"]]
        return bytes.fromhex(fields["result"]), returned

    def export(self, action, text, key):
        """DES标准加密 / DES标准解密: the result's bytes, or None for null."""
        result = self.run("--hex", "--hex-arguments", action, text.hex(), key.hex())[0]
        if not result.startswith("result: "):
            sys.exit("plugin-host %s: %s" % (action, result))
        return None if result == "result: null" else bytes.fromhex(result[len("result: "):])


def script_call(host, name, text, key):
    """The script's Encryption(text, key) or Decryption(text, key): an empty
    key is a piece only with a third one after it."""
    return host.command(name, text, key, *([b"x"] if not key else []))


# --- vectors.tsv ---------------------------------------------------------------

def ascii_text(length):
    """A deterministic ASCII text of the given length."""
    pattern = "The quick brown fox jumps over the lazy dog 0123456789. "
    return (pattern * (length // len(pattern) + 1))[:length]


def letters(length):
    """Letters and digits only, so that no trimming touches a block case."""
    pattern = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    return (pattern * (length // len(pattern) + 1))[:length]


def chinese_text(characters):
    """A deterministic Chinese text of the given number of characters."""
    pattern = "服务器收到脚本加密的文本后解密处理再把回复加密发回给脚本读取。"
    return (pattern * (characters // len(pattern) + 1))[:characters]


def vector_cases():
    """(name, text, key) with texts and keys as Python strings in code page 936."""
    rows = [
        ("ascii-hello", "hello", "secret"),
        ("ascii-sentence", "The quick brown fox jumps over the lazy dog.", "k"),
        ("ascii-symbols", "100% sure? a+b/c=d & <tag> \"quoted\" 'single' ~_-.", "p@ss w0rd!"),
        ("ascii-backslash", "C:\\Program Files\\Kestu\\plugin.dll", "key"),
        ("chinese-greeting", "你好，世界", "密钥"),
        ("chinese-mixed", "订单号 A-1024：已发货，请查收。", "server-key"),
        ("chinese-punctuation", "“引号”与《书名》、【括号】……——完", "密钥"),
        # Characters of GBK outside GB2312 (lead bytes 81-A0, trail bytes below A1).
        ("gbk-only-names", "朱镕基 喆 堃 昇 祎 玥 瑨 赟 犇 骉", "密钥"),
        ("gbk-only-low-bytes", "丂亐冇乗昞恷", "k"),
        ("gbk-only-key", "hello", "镕喆堃"),
        ("empty-text", "", "secret"),
        ("empty-key", "hello", ""),
        ("empty-text-and-key", "", ""),
        ("key-chinese", "hello world", "中文密钥"),
        ("key-long", "text under a long key", "这是一个比八个字节长得多的密钥文本 with ASCII too"),
        ("key-spaces", "text", " key with spaces "),
        ("key-full-width-space", "文本", "密　钥"),
        ("key-eight-bytes", "text", "12345678"),
        ("spaces-ascii-ends", "  padded text  ", "k"),
        ("spaces-full-width-ends", "　全角空格在两端　", "k"),
        ("spaces-mixed-ends", " 　 mixed 空格 　 ", "密钥"),
        ("spaces-only", "   ", "k"),
        ("spaces-inside-kept", "a  b　　c", "k"),
        ("trail-a1-then-full-width-space", "啊　", "k"),
        # The euro sign, 0x80 in code page 936: a character of one byte.
        ("euro-price", "价格€", "key"),
        ("euro-after-ascii", "a€", "k"),
        ("euro-then-space", "€ ", "k"),
        ("euro-after-space", " €", "k"),
        ("euro-three", "€€€", "k"),
        ("euro-then-chinese", "€中", "k"),
        ("euro-alone", "€", "k"),
        ("euro-then-full-width-space", "€　", "密钥"),
        ("euro-key", "hello", "€"),
        ("long-ascii", ascii_text(5000), "long-key"),
        ("long-chinese", chinese_text(3000), "长文本密钥"),
        ("long-mixed", (chinese_text(40) + " " + ascii_text(60) + " ") * 30, "k"),
    ]
    # Block boundaries. The command form enciphers EF BB BF and the UTF-8
    # text (3 + n bytes for n ASCII bytes), the raw form the GBK bytes (n).
    for command_length in (7, 8, 9, 15, 16, 17, 23, 24, 25):
        rows.append(("block-command-%d" % command_length, letters(command_length - 3), "k"))
    for raw_length in (1, 7, 8, 9, 15, 16, 17, 24):
        rows.append(("block-raw-%d" % raw_length, letters(raw_length), "k"))
    # Chinese: 3 UTF-8 bytes and 2 GBK bytes a character.
    rows += [
        ("block-chinese-command-8-raw-4", "中ab", "密钥"),
        ("block-chinese-command-15-raw-8", "数据加密", "密钥"),
        ("block-chinese-command-16-raw-9", "数据加密x", "密钥"),
        ("block-chinese-command-24-raw-14", "数据加密与解密测", "密钥"),
    ]
    return rows


def unescape(command):
    return command.replace("%2B", "+").replace("%2F", "/").replace("%3D", "=")


def vector_row(host, name, text, key):
    text_gbk, key_gbk = cp936(text), cp936(key)
    command, _ = script_call(host, "Encryption", text_gbk, key_gbk)
    raw = host.export("encrypt", text_gbk, key_gbk)
    # The inputs of the decryption vectors are made the same way here.
    if unescape(command.decode("ascii")).encode("ascii") != command_cipher(text, key) or \
            raw != encipher(text_gbk, key_gbk):
        sys.exit("%s: this script's cipher differs from the plugin's" % name)
    decryption, _ = script_call(host, "Decryption", unescape(command.decode("ascii")).encode("ascii"), key_gbk)
    if (host.export("decrypt", raw, key_gbk) or b"") != text_gbk:
        sys.exit("%s: DES标准解密 does not give the text back" % name)
    return [name, text_gbk.hex(), key_gbk.hex(), command.decode("ascii"), raw.decode("ascii"), decryption.hex(),
            text, key]


# --- decryption-vectors.tsv ----------------------------------------------------

KEY = "密钥"
TEXTS = {
    "ascii": "Hello World 123",
    "chinese": "你好，世界",
    "long": chinese_text(60) + " " + ascii_text(100),
}


def insert(cipher, at, piece):
    return cipher[:at] + piece + cipher[at:]


def wrong_key_cases():
    """Command-form cipher texts under keys that are not theirs: fixed ones,
    and ones found by search whose deciphered bytes end in valid-looking
    padding or start with a zero byte (the empty text, returned as 0)."""
    rows = []
    for label, text in TEXTS.items():
        cipher = command_cipher(text, KEY)
        rows.append(("right-key-%s" % label, cipher, KEY))
        rows += [
            ("wrong-key-%s-k" % label, cipher, "k"),
            ("wrong-key-%s-empty" % label, cipher, ""),
            ("wrong-key-%s-space-more" % label, cipher, KEY + " "),
            # The commonest mistake: the key's UTF-8 bytes taken for its GBK ones.
            ("wrong-key-%s-utf8-bytes" % label, cipher, KEY.encode("utf-8").decode("gbk")),
            ("wrong-key-%s-pad-01" % label, cipher, wrong_key(cipher, KEY, lambda d: d[-1] == 1)),
            ("wrong-key-%s-first-byte-zero" % label, cipher, wrong_key(cipher, KEY, lambda d: d[0] == 0)),
        ]
        if label != "long":
            rows.append(("wrong-key-%s-pad-02-02" % label, cipher,
                         wrong_key(cipher, KEY, lambda d: d[-2:] == b"\x02\x02")))
    # Two blocks under a near key: "?"-replaced rubbish, a tab among it.
    rows.append(("wrong-key-two-blocks-rubbish", b"fLboFLvgi5fYqdTxjHwrsA==", "密码"))
    # One block: a last byte of 8 to 127 removes everything, 128 up nothing.
    one_block = command_cipher("a", KEY)
    rows += [
        ("wrong-key-one-block-all-removed", one_block, wrong_key(one_block, KEY, lambda d: 8 <= d[-1] < 128)),
        ("wrong-key-one-block-nothing-removed", one_block, wrong_key(one_block, KEY, lambda d: d[-1] >= 128)),
    ]
    return [(name, cipher, cp936(key)) for name, cipher, key in rows]


def truncated_cases():
    rows = []
    ascii_cipher, chinese_cipher = command_cipher(TEXTS["ascii"], KEY), command_cipher(TEXTS["chinese"], KEY)
    long_cipher = command_cipher(TEXTS["long"], KEY)
    for label, cipher in (("ascii", ascii_cipher), ("chinese", chinese_cipher)):
        rows += [
            ("truncated-%s-last-1" % label, cipher[:-1]),
            ("truncated-%s-last-2" % label, cipher[:-2]),
            ("truncated-%s-last-3" % label, cipher[:-3]),
            ("truncated-%s-last-group" % label, cipher[:-4]),
            ("truncated-%s-middle-group" % label, cipher[:8] + cipher[12:]),
            ("truncated-%s-first-group" % label, cipher[4:]),
        ]
    rows += [
        ("truncated-long-last-1", long_cipher[:-1]),
        ("truncated-long-last-5", long_cipher[:-5]),
        ("truncated-long-half", long_cipher[:len(long_cipher) // 2]),
        ("truncated-long-last-block", base64.b64encode(base64.b64decode(long_cipher)[:-8])),
        # Shorter than a block (8 bytes are 11 Base64 characters).
        ("short-10-characters", ascii_cipher[:10]),
        ("short-8-characters", ascii_cipher[:8]),
        ("short-4-characters", ascii_cipher[:4]),
        ("short-2-characters", ascii_cipher[:2]),
        ("short-1-character", ascii_cipher[:1]),
        ("empty-cipher-text", b""),
    ]
    return [(name, cipher, cp936(KEY)) for name, cipher in rows]


def altered_cases():
    cipher = command_cipher(TEXTS["chinese"], KEY)
    middle = len(cipher) // 2

    def changed(at):
        replacement = b"B" if cipher[at:at + 1] != b"B" else b"C"
        return cipher[:at] + replacement + cipher[at + 1:]

    rows = [
        ("altered-first-block", changed(1)),
        ("altered-last-block", changed(len(cipher.rstrip(b"=")) - 2)),
        ("inserted-question-mark-start", b"?" + cipher),
        ("inserted-question-marks-middle", insert(cipher, middle, b"??")),
        ("inserted-question-mark-end", cipher + b"?"),
        ("inserted-space-middle", insert(cipher, middle, b" ")),
        ("inserted-space-end", cipher + b" "),
        ("inserted-full-width-space-middle", insert(cipher, middle, cp936("　"))),
        ("inserted-cr-lf-middle", insert(cipher, middle, b"\r\n")),
        ("inserted-cr-lf-end", cipher + b"\r\n"),
        ("inserted-lf-middle", insert(cipher, middle, b"\n")),
        ("inserted-lf-end", cipher + b"\n"),
        ("inserted-cr-middle", insert(cipher, middle, b"\r")),
        ("inserted-tab-middle", insert(cipher, middle, b"\t")),
        ("inserted-tab-end", cipher + b"\t"),
        ("inserted-equals-middle", insert(cipher, middle, b"=")),
        ("inserted-hyphen-middle", insert(cipher, middle, b"-")),
        ("inserted-underscore-middle", insert(cipher, middle, b"_")),
        ("url-safe-alphabet", cipher.replace(b"+", b"-").replace(b"/", b"_")),
        ("two-cipher-texts-joined", cipher + command_cipher("数据", KEY)),
    ]
    return [(name, data, cp936(KEY)) for name, data in rows]


def deciphered_cases():
    """Cipher texts of chosen bytes: what the deciphering gives is not what
    Encryption makes (not UTF-8, not in GBK, a zero byte, no mark)."""
    chosen = [
        ("overlong-two-bytes", MARK + b"a\xc0\xafb"),
        ("overlong-three-bytes", MARK + b"\xe0\x80\xaf"),
        ("surrogate", MARK + b"\xed\xa0\x80x"),
        ("surrogate-pair-as-cesu", MARK + b"\xed\xa0\xbd\xed\xb8\x80"),
        ("cut-short-at-end", MARK + b"ab\xe4\xbd"),
        ("cut-short-in-middle", MARK + b"\xe4\xbdab"),
        ("lone-continuation", MARK + b"\x80a"),
        ("lone-continuations", MARK + b"\xbf\xbf"),
        ("byte-c0", MARK + b"\xc0"),
        ("byte-ff", MARK + b"a\xffb"),
        ("byte-80", MARK + b"\x80"),
        ("beyond-u10ffff", MARK + b"\xf4\x90\x80\x80"),
        ("five-byte-form", MARK + b"\xf8\x88\x80\x80\x80"),
        ("four-byte-character", MARK + "a😀b".encode()),
        ("cjk-extension-b", MARK + "𠀀".encode()),
        ("hangul", MARK + "한국".encode()),
        ("hangul-between", MARK + "a한b".encode()),
        ("private-use-e000", MARK + "\ue000".encode()),
        ("not-in-gbk-katakana-middle-dot", MARK + "a\u30fbb".encode()),
        ("in-gbk-middle-dot-and-dash", MARK + "a·—b".encode()),
        ("invalid-between-chinese", MARK + "中".encode() + b"\xc0" + "文".encode()),
        ("mark-twice", MARK + MARK + b"a"),
        ("mark-only", MARK),
        ("mark-cut-short", b"\xef\xbba"),
        ("no-mark-ascii", b"hello"),
        ("no-mark-utf8", "中文".encode()),
        ("no-mark-gbk", cp936("中文")),
        ("zero-in-middle", MARK + b"ab\x00cd"),
        ("zero-first", b"\x00abc"),
        ("zero-after-mark", MARK + b"\x00ab"),
        ("spaces-at-ends", MARK + b"  a b  "),
        ("full-width-spaces-at-ends", MARK + "　中　".encode()),
        ("only-spaces", MARK + b"   "),
        ("tab-and-line-ends-kept", MARK + b"\tab\r\n"),
        ("euro", MARK + "€".encode()),
        ("euro-after-ascii", MARK + "a€".encode()),
        ("euro-then-space", MARK + "€ ".encode()),
        ("euro-after-space", MARK + " €".encode()),
        ("euro-three", MARK + "€€€".encode()),
        ("euro-then-chinese", MARK + "€中".encode()),
        ("euro-price", MARK + "价格€".encode()),
        ("euro-then-full-width-space", MARK + "€　".encode()),
        ("euro-as-gbk-byte", MARK + b"a\x80"),
    ]
    return [("deciphered-" + name, encipher(data, b"k"), b"k") for name, data in chosen]


def raw_form_cases():
    """DES标准加密 results given to Decryption: GBK bytes read as UTF-8."""
    texts = [("ascii", "hello"), ("chinese", "你好"), ("euro", "€"), ("spaces", "  spaced  "), ("empty", "")]
    return [("raw-form-" + name, encipher(cp936(text), cp936(KEY)), cp936(KEY)) for name, text in texts]


def gbk_in_cipher_cases():
    """What a script could pass: GBK characters inside the Base64."""
    cipher = command_cipher(TEXTS["chinese"], KEY)
    middle = len(cipher) // 2
    rows = [
        ("chinese-inside", insert(cipher, middle, cp936("中文"))),
        ("chinese-at-end", cipher + cp936("中文")),
        ("chinese-at-start", cp936("中文") + cipher),
        ("lone-lead-byte-inside", insert(cipher, middle, b"\xd6")),
        ("byte-ff-inside", insert(cipher, middle, b"\xff")),
        ("euro-inside", insert(cipher, middle, b"\x80")),
        ("euro-at-end", cipher + b"\x80"),
        ("euro-at-start", b"\x80\x80" + cipher),
        ("full-width-letters-inside", insert(cipher, middle, cp936("ＡＢ"))),
    ]
    return [("gbk-in-cipher-" + name, data, cp936(KEY)) for name, data in rows]


def decryption_cases():
    return (wrong_key_cases() + truncated_cases() + altered_cases() + deciphered_cases() + raw_form_cases() +
            gbk_in_cipher_cases())


def ends_in_lead_byte(data):
    last = b""
    for last in cp936_characters(data):
        pass
    return len(last) == 1 and last[0] > 0x80


def decryption_row(host, name, cipher, key):
    if any(b in cipher + key for b in b",%\0") or ends_in_lead_byte(cipher) or ends_in_lead_byte(key):
        sys.exit("%s: a cipher text or key with a comma, %%, NUL or a lead byte last cannot be a vector" % name)
    delivered, returned = script_call(host, "Decryption", cipher, key)
    raw = host.export("decrypt", cipher, key)
    return [name, cipher.hex(), key.hex(), delivered.hex(), returned, (raw or b"").hex(),
            "null" if raw is None else "text", readable(cipher), readable(key)]


# --- Writing -----------------------------------------------------------------

def write(path, header, columns, rows):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(header)
        out.write("\t".join(columns) + "\n")
        for row in rows:
            if any(c in field for field in row for c in "\t\r\n"):
                sys.exit("%s: a field holds a tab or a line end" % row[0])
            out.write("\t".join(row) + "\n")
    print("%d rows written to %s" % (len(rows), path))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "win32"))
    parser.add_argument("--out-dir", default=os.path.join(ROOT, "tests", "data"))
    args = parser.parse_args()
    host = PluginHost(args.build)

    vectors = []
    for name, text, key in vector_cases():
        if any(c in text + key for c in "\t\n\r,"):
            sys.exit("%s: a text or key with a tab, line end or comma cannot be a vector" % name)
        vectors.append(vector_row(host, name, text, key))
        print("%-44s %s" % (name, vectors[-1][3][:40]), flush=True)
    write(os.path.join(args.out_dir, "vectors.tsv"), VECTOR_HEADER, VECTOR_COLUMNS, vectors)

    decryptions = []
    for name, cipher, key in decryption_cases():
        decryptions.append(decryption_row(host, name, cipher, key))
        print("%-44s %s %s" % (name, decryptions[-1][4], decryptions[-1][3][:40]), flush=True)
    write(os.path.join(args.out_dir, "decryption-vectors.tsv"), DECRYPTION_HEADER, DECRYPTION_COLUMNS,
          decryptions)
    return 0


if __name__ == "__main__":
    sys.exit(main())
