#!/usr/bin/env python3
"""Checks the plugin's Encryption and Decryption commands against OpenSSL's
DES-ECB and Python's own GBK and UTF-8 codecs.

The Windows side only makes the calls (crypto-commands-batch under Wine);
every expected value is computed here, independently of the plugin:
  Encryption(text, key): unescape %2B %2F %3D, Base64-decode, decipher with
  DES-ECB under the first 8 hex digits of MD5(key as GBK), and the bytes
  must be EF BB BF + UTF-8(text) followed by PKCS #5 padding.
  Decryption(cipher text made by OpenSSL, key) must give the text as GBK,
  with ASCII and full-width spaces trimmed at both ends.
"""
import argparse
import base64
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "oracle"))
import oracle  # noqa: E402

TEXTS = [
    "hello",
    "你好",
    "中文文本和English混合 123",
    "",
    " 两端有空格 ",
    "一二三四五六七八九十百千万",
    "exactly8",
    "标点：“引号”、顿号。",
    "长" * 300 + "tail" + "x" * 701,
    # Full-width punctuation, letters and digits; common GB2312 characters;
    # GBK-only characters (lead bytes 81 to A0, second bytes 40 to 7E, among
    # them 5C); symbols, Greek, Cyrillic, kana; control characters.
    "，。！？；：（）【】《》「」『』〔〕…—～·‘’“”、",
    "ＡＢＣａｂｃ０１２３４５６７８９＠＃＄％＆＊",
    "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定行学法所民得经",
    "丂丄丅丆丏丒丗丟丠両丣並丩丮丯丱丳丵丷丼乀乁乂乄乆乊乑乕乗乚乛乢乣乤乥乧乨乪",
    "§ ° ± × ÷ α β γ А Б В ぁ あ ア イ ①②③ ⅠⅡⅢ",
    "路径\\反斜杠 丂@ 乗\\ 亅~",
    "\t tab\t and line\r\n feed",
    "\u3000全角空格两端\u3000",
]
# Plain texts for Decryption only: characters outside GBK (Hangul, Thai)
# come out as "?" and stay.
OUTSIDE_GBK = ["한국어 ไทย and 中文", "ก"]
KEYS = ["key", "中文密钥", "", "长的密钥 with spaces!", "x" * 100]


def parameters(text_gbk, key_gbk):
    # An empty key can only be given with a third piece after it.
    return text_gbk + b"," + key_gbk + (b",x" if not key_gbk else b"")


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--runner", required=True)
    arguments.add_argument("--program", required=True)
    options = arguments.parse_args()

    calls = []  # (command, parameter bytes, check)
    for text in TEXTS:
        for key in KEYS:
            calls.append(("E", text, key))
    for text in TEXTS:
        for key in KEYS[:3]:
            for mark in (oracle.MARK, b""):
                calls.append(("D", text, key, mark))
    for text in OUTSIDE_GBK:
        calls.append(("D", text, KEYS[0], oracle.MARK))

    lines = []
    for call in calls:
        key_gbk = call[2].encode("gbk")
        if call[0] == "E":
            lines.append("E\t" + parameters(call[1].encode("gbk"), key_gbk).hex())
        else:
            cipher = oracle.encrypt_text(call[3] + call[1].encode("utf-8"), key_gbk)
            lines.append("D\t" + parameters(cipher, key_gbk).hex())

    with tempfile.TemporaryDirectory() as work:
        input_path = os.path.join(work, "calls.tsv")
        output_path = os.path.join(work, "results.tsv")
        with open(input_path, "w", encoding="ascii", newline="\n") as f:
            f.write("\n".join(lines) + "\n")
        with open(os.path.join(work, "runner.log"), "wb") as log:
            status = subprocess.run([options.runner, options.program, input_path, output_path],
                                    stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT).returncode
        if status != 0:
            with open(os.path.join(work, "runner.log"), "rb") as log:
                sys.stderr.write(log.read().decode("utf-8", "replace"))
            print(f"crypto-commands-batch failed with status {status}")
            return 1
        with open(output_path, encoding="ascii") as f:
            results = [line.rstrip("\n").split("\t") for line in f]

    if len(results) != len(calls):
        print(f"{len(results)} results for {len(calls)} calls")
        return 1
    failures = 0
    for call, (returned, delivered_hex) in zip(calls, results):
        delivered = bytes.fromhex(delivered_hex)
        command, text, key = call[0], call[1], call[2]
        key_gbk = key.encode("gbk")
        problem = None
        if command == "E":
            expected = oracle.MARK + text.encode("utf-8")
            if returned != "buffer":
                problem = f"returned {returned}"
            elif not oracle.is_escaped_base64(delivered):
                problem = "not escaped Base64 of whole blocks"
            else:
                padded = oracle.des_ecb(base64.b64decode(oracle.unescape(delivered), validate=True),
                                        oracle.derived_key(key_gbk), decipher=True)
                pad = padded[-1] if padded else 0
                if not 1 <= pad <= 8 or padded[-pad:] != bytes([pad]) * pad:
                    problem = f"padding {padded[-8:].hex()}"
                elif padded[:-pad] != expected:
                    problem = f"deciphered {padded[:-pad][:48].hex()}, expected {expected[:48].hex()}"
        else:
            expected = oracle.trimmed(text).encode("gbk", errors="replace")
            expected_return = "buffer" if text else "null"
            if delivered != expected or returned != expected_return:
                problem = f"delivered {delivered[:48].hex()} ({returned}), expected {expected[:48].hex()} ({expected_return})"
            label_mark = "with" if call[3] else "without"
            command = f"D ({label_mark} mark)"
        if problem:
            failures += 1
            print(f"FAIL {command} text={text[:20]!r} key={key[:20]!r}: {problem}")
    print(f"{len(calls) - failures} of {len(calls)} calls agree with OpenSSL and Python's codecs")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
