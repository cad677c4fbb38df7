#!/usr/bin/env python3
"""Writes tests/data/vectors.tsv: the shared cipher-text vectors, as the
plugin itself gives them.

  tools/vector-generator/generate_vectors.py [--build DIR] [--out FILE]

Every case below runs through Kestu.dll under Wine, by plugin-host.exe (from
the win32 build, DIR, default build/win32) started through scripts/wine-run:

  call Encryption TEXT KEY    the command-form cipher text (plugin-host --hex
                              also shows the parameter text the plugin got, so
                              the script checks that every byte arrived)
  encrypt TEXT KEY            DES标准加密: the raw-form cipher text
  call Decryption PLAIN KEY   what the script's Decryption delivers for the
                              command-form cipher text, escapes undone
  decrypt RAW KEY             DES标准解密 of the raw form; must give TEXT back

The texts reach the plugin as GBK: Wine turns the UTF-8 command line into the
ANSI code page (936). The file is written once and kept in the tree; the
tests and the recipes under examples/ check against it.
"""
import argparse
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

COLUMNS = ["name", "text_gbk", "key_gbk", "command", "raw", "decryption_gbk", "text", "key"]

HEADER = """\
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


def cases():
    """(name, text, key) with texts and keys as Python strings (GBK-encodable)."""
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

    def command(self, name, text, key):
        """The handler's delivered text and the parameter text it got, as bytes."""
        # A trailing empty key is a piece only with a third piece after it.
        arguments = [text, key] + (["x"] if key == "" else [])
        lines = self.run("--hex", "call", name, *arguments)
        fields = dict(line.split(": ", 1) for line in lines if ": " in line)
        return bytes.fromhex(fields.get("result", "")), bytes.fromhex(fields["parameter text"])

    def export(self, action, text, key):
        """DES标准加密 / DES标准解密: the result's bytes (null and empty alike)."""
        return bytes.fromhex(self.run("--hex", "--text-only", action, text, key)[0])


def unescape(command):
    return command.replace("%2B", "+").replace("%2F", "/").replace("%3D", "=")


def generate(host, name, text, key):
    text_gbk, key_gbk = text.encode("gbk"), key.encode("gbk")
    command, parameters = host.command("Encryption", text, key)
    expected = text_gbk + b"," + key_gbk + (b",x" if key == "" else b"")
    if parameters != expected:
        sys.exit("%s: the plugin got %s, not %s" % (name, parameters.hex(), expected.hex()))
    raw = host.export("encrypt", text, key)
    decryption, _ = host.command("Decryption", unescape(command.decode("ascii")), key)
    if host.export("decrypt", raw.decode("ascii"), key) != text_gbk:
        sys.exit("%s: DES标准解密 does not give the text back" % name)
    return [name, text_gbk.hex(), key_gbk.hex(), command.decode("ascii"), raw.decode("ascii"), decryption.hex(),
            text, key]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "win32"))
    parser.add_argument("--out", default=os.path.join(ROOT, "tests", "data", "vectors.tsv"))
    args = parser.parse_args()
    host = PluginHost(args.build)
    rows = []
    for name, text, key in cases():
        if any(c in text + key for c in "\t\n\r,"):
            sys.exit("%s: a text or key with a tab, line end or comma cannot be a vector" % name)
        rows.append(generate(host, name, text, key))
        print("%-36s %s" % (name, rows[-1][3][:40]), flush=True)
    with open(args.out, "w", encoding="utf-8", newline="\n") as out:
        out.write(HEADER)
        out.write("\t".join(COLUMNS) + "\n")
        for row in rows:
            out.write("\t".join(row) + "\n")
    print("%d vectors written to %s" % (len(rows), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
