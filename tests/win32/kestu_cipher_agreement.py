#!/usr/bin/env python3
"""Byte-for-byte agreement between the plugin and the kestu-cipher tool.

  prepare --native TOOL --work DIR
      Runs every case through the native tool (the build machine's kestu-cipher) and
      writes DIR/cases.tsv for the Windows producer, which runs the same cases
      through Kestu.dll (its Encryption and Decryption commands, its two
      direct exports) and through the Windows build of the library.
  compare --native TOOL --work DIR [--windows-tool EXE --wine-run SCRIPT]
      Reads the producer's DIR/results.tsv and checks that the plugin, the
      Windows library and the native tool give the same bytes, and that each
      deciphers what the others enciphered. With --windows-tool it also runs
      the Windows tool under Wine on a few cases.

Cipher texts for the "decipher" cases (plain texts no Encryption command can
make, such as characters outside GBK) come from OpenSSL.
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "oracle"))
import oracle  # noqa: E402
from oracle import MARK, trimmed, unescape  # noqa: E402

# (name, plain text, key): no ASCII comma, which the commands cut at.
PAIRS = [
    ("ascii", "Hello World 123", "secret"),
    ("chinese", "中文测试", "k"),
    ("chinese-key", "你好，世界", "密钥"),
    ("empty-text", "", "密钥"),
    ("empty-key", "abc", ""),
    ("one-block", "abcde", "k"),  # with the mark: exactly 8 bytes
    ("eight-bytes", "12345678", "k"),
    ("symbols", "a+b/c=d%2B?&<>~ \t!", "k!@#$%^&*()"),
    ("spaces", "  两端有空格　", "k"),
    ("long", "".join("中文测试abc+/= %d;" % i for i in range(400)), "长密钥 key"),
]

# (name, deciphered bytes, key, what Decryption gives)
# (name, deciphered bytes, key, what Decryption delivers): texts no Encryption
# gives, which the library reads as the plugin does only when asked to
# (lenient and trimmed).
DECIPHER = [
    ("outside-gbk", MARK + "a한b".encode(), "k", "a?b"),
    ("beyond-bmp", MARK + "a😀b".encode(), "k", "a??b"),
    ("without-mark", "中文".encode(), "k", "中文"),
    ("only-spaces", MARK + b"   ", "k", ""),
]


def gbk(text):
    return text.encode("gbk")


def openssl_encrypt(data, key):
    return oracle.encrypt_text(data, gbk(key)).decode("ascii")


class Tool:
    """A kestu-cipher program. Its texts are passed as arguments in argv_codec
    and its output read in out_codec; encoding None leaves the tool's default."""

    def __init__(self, command, encoding, argv_codec, out_codec):
        self.command = command
        self.flags = [] if encoding is None else ["--encoding", encoding]
        self.argv_codec = argv_codec
        self.out_codec = out_codec

    def run(self, action, text, key, form="command", expect=0, options=()):
        args = self.command + [action, "--form", form] + self.flags + list(options) + [
            b"--key=" + key.encode(self.argv_codec), "--", text.encode(self.argv_codec)]
        done = subprocess.run(args, capture_output=True, stdin=subprocess.DEVNULL)
        if done.returncode != expect:
            raise AssertionError("%s %s exited %d (expected %d): %s" % (
                action, form, done.returncode, expect, done.stderr.decode(errors="replace")))
        out = done.stdout
        if expect == 0:
            if not out.endswith(b"\n"):
                raise AssertionError("%s %s: output does not end with a line feed: %r" % (action, form, out))
            out = out[:-1]
        return out.decode(self.out_codec)


def native_tools(path):
    """The native tool reading UTF-8, and reading GBK."""
    if not os.access(path, os.X_OK):
        sys.exit("native kestu-cipher not found at %s: the win32 build makes it "
                 "(target native-kestu-cipher)" % path)
    return Tool([path], "utf-8", "utf-8", "utf-8"), Tool([path], "gbk", "gbk", "gbk")


def prepare(args):
    utf8, gbk_tool = native_tools(args.native)
    os.makedirs(args.work, exist_ok=True)
    # Results of an earlier run must not stand in for this one's.
    stale = os.path.join(args.work, "results.tsv")
    if os.path.exists(stale):
        os.remove(stale)
    rows = []
    for name, text, key in PAIRS:
        command = utf8.run("encrypt", text, key)
        raw = utf8.run("encrypt", text, key, form="raw")
        # The same texts given as GBK must give the same cipher texts.
        if gbk_tool.run("encrypt", text, key) != command or gbk_tool.run("encrypt", text, key, form="raw") != raw:
            sys.exit("%s: the native tool gives other cipher texts for GBK input" % name)
        rows.append("\t".join(["pair", name, gbk(key).hex(), gbk(text).hex(), unescape(command), raw]))
    for name, data, key, _ in DECIPHER:
        rows.append("\t".join(["decipher", name, gbk(key).hex(), openssl_encrypt(data, key)]))
    with open(os.path.join(args.work, "cases.tsv"), "w", newline="\n") as cases:
        cases.write("\n".join(rows) + "\n")
    print("%d cases written to %s" % (len(rows), os.path.join(args.work, "cases.tsv")))


def compare(args):
    utf8, gbk_tool = native_tools(args.native)
    with open(os.path.join(args.work, "results.tsv"), encoding="ascii") as results:
        rows = {tuple(line.rstrip("\n").split("\t")[:2]): line.rstrip("\n").split("\t") for line in results}
    failures = []

    def check(name, what, got, expected):
        if got != expected:
            failures.append("%s: %s\n    got      %r\n    expected %r" % (name, what, got, expected))

    for name, text, key in PAIRS:
        row = rows.get(("pair", name))
        if not row or len(row) != 10:
            failures.append("%s: no result row from the producer" % name)
            continue
        _, _, encryption, direct_encrypt, decryption, direct_decrypt, lib_command, lib_raw, lib_dec, lib_raw_dec = row
        command = utf8.run("encrypt", text, key)
        raw = utf8.run("encrypt", text, key, form="raw")
        check(name, "Encryption vs native command form", encryption, command)
        check(name, "DES标准加密 vs native raw form", direct_encrypt, raw)
        check(name, "Windows library command form", lib_command, command)
        check(name, "Windows library raw form", lib_raw, raw)
        # The plugin deciphers the native tool's cipher texts ...
        check(name, "Decryption of the native cipher text", decryption, gbk(trimmed(text)).hex())
        check(name, "DES标准解密 of the native cipher text", direct_decrypt, gbk(text).hex())
        check(name, "Windows library deciphering (command)", lib_dec, gbk(text).hex())
        check(name, "Windows library deciphering (raw)", lib_raw_dec, gbk(text).hex())
        # ... and the native tool the plugin's, escaped as delivered or not.
        check(name, "native decrypt of Encryption", utf8.run("decrypt", encryption, key), text)
        check(name, "native decrypt of unescaped Encryption", utf8.run("decrypt", unescape(encryption), key), text)
        check(name, "native decrypt (gbk) of Encryption", gbk_tool.run("decrypt", encryption, key), text)
        check(name, "native decrypt of DES标准加密", utf8.run("decrypt", direct_encrypt, key, form="raw"), text)

    for name, data, key, expected in DECIPHER:
        row = rows.get(("decipher", name))
        if not row or len(row) != 4:
            failures.append("%s: no result row from the producer" % name)
            continue
        cipher = openssl_encrypt(data, key)
        check(name, "Decryption", row[2], gbk(expected).hex())
        check(name, "Windows library deciphering as the plugin", row[3], gbk(expected).hex())
        check(name, "native decrypt --lenient --trim",
              utf8.run("decrypt", cipher, key, options=("--lenient", "--trim")), expected)

    if args.windows_tool:
        # The Windows tool under Wine, in its default encoding: Wine hands it
        # the (UTF-8) arguments in the ANSI code page, GBK, and it answers in GBK.
        windows = Tool([args.wine_run, args.windows_tool], None, "utf-8", "gbk")
        for name, text, key in [p for p in PAIRS if p[0] in ("chinese-key", "symbols", "empty-text")]:
            cipher = windows.run("encrypt", text, key)
            check(name, "Windows tool encrypt", cipher, utf8.run("encrypt", text, key))
            check(name, "Windows tool decrypt", windows.run("decrypt", cipher, key), text)
            check(name, "Windows tool raw decrypt",
                  windows.run("decrypt", utf8.run("encrypt", text, key, form="raw"), key, form="raw"), text)
        windows.run("encrypt", "a", "k", form="neither", expect=2)
        windows.run("decrypt", "AAAA中", "k", expect=4)

    if failures:
        print("\n".join(failures))
        print("%d disagreements" % len(failures))
        return 1
    print("plugin, Windows library and native tool agree on %d pairs and %d cipher texts"
          % (len(PAIRS), len(DECIPHER)))
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("step", choices=["prepare", "compare"])
    parser.add_argument("--native", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--windows-tool")
    parser.add_argument("--wine-run")
    args = parser.parse_args()
    if args.step == "prepare":
        prepare(args)
        return 0
    return compare(args)


if __name__ == "__main__":
    sys.exit(main())
