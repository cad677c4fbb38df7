#!/usr/bin/env python3
"""The kestu-cipher tool against every row of the shared vectors: both forms,
both directions, one text per run (GBK arguments) and all rows of a key in
one --lines run (UTF-8 and GBK, one and several threads); and against the
plugin's readings of the decryption vectors: --lenient --trim gives what
Decryption delivers, --form raw --lenient what DES标准解密 returns.

  tool_vectors_test.py PATH-TO-kestu-cipher PATH-TO-vectors.tsv PATH-TO-decryption-vectors.tsv
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "oracle"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from oracle import unescape  # noqa: E402
from vector_file import gbk_to_text, read_vectors  # noqa: E402

TOOL = VECTORS = DECRYPTION_VECTORS = None


def tool(*args, stdin=b""):
    done = subprocess.run([TOOL, *args], input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode != 0:
        raise AssertionError("kestu-cipher %r: exit %d: %s" % (args[:3], done.returncode, done.stderr.decode()))
    return done.stdout


class ToolVectors(unittest.TestCase):
    rows = []

    @classmethod
    def setUpClass(cls):
        cls.rows = read_vectors(VECTORS)
        assert cls.rows, "no vectors in " + VECTORS

    def gbk(self, action, form, key, text):
        return tool(action, "--encoding", "gbk", "--form", form, "--key", key, "--", text)

    def test_command_form_one_text_a_run(self):
        for row in self.rows:
            with self.subTest(row["name"]):
                key = row["key_gbk"]
                self.assertEqual(self.gbk("encrypt", "command", key, row["text_gbk"]), row["command"].encode() + b"\n")
                for cipher in (row["command"], unescape(row["command"])):
                    self.assertEqual(self.gbk("decrypt", "command", key, cipher.encode()), row["text_gbk"] + b"\n")
                    self.assertEqual(tool("decrypt", "--trim", "--encoding", "gbk", "--key", key, "--", cipher.encode()),
                                     row["decryption_gbk"] + b"\n")

    def test_raw_form_one_text_a_run(self):
        for row in self.rows:
            with self.subTest(row["name"]):
                key = row["key_gbk"]
                self.assertEqual(self.gbk("encrypt", "raw", key, row["text_gbk"]), row["raw"].encode() + b"\n")
                self.assertEqual(self.gbk("decrypt", "raw", key, row["raw"].encode()), row["text_gbk"] + b"\n")

    def test_all_rows_of_one_key_as_lines(self):
        # In both encodings, in one thread and spread over several.
        keys = sorted({row["key_gbk"] for row in self.rows})
        for key, encoding, threads in [(k, e, t) for k in keys for e in ("utf-8", "gbk") for t in ("1", "2", "8")]:
            rows = [row for row in self.rows if row["key_gbk"] == key]
            code = (lambda b: gbk_to_text(b).encode()) if encoding == "utf-8" else (lambda b: b)
            options = ("--lines", "--encoding", encoding, "--threads", threads, "--key", code(key))
            with self.subTest(key=gbk_to_text(key), encoding=encoding, threads=threads):
                texts = b"".join(code(row["text_gbk"]) + b"\n" for row in rows)
                for form in ("command", "raw"):
                    cipher = tool("encrypt", "--form", form, *options, stdin=texts)
                    self.assertEqual(cipher.decode().split("\n")[:-1], [row[form] for row in rows], form)
                    plain = tool("decrypt", "--form", form, *options, stdin=cipher)
                    self.assertEqual(plain.split(b"\n")[:-1], [code(row["text_gbk"]) for row in rows], form)
                # Trimmed, the command form gives what the script's Decryption delivers.
                cipher = tool("encrypt", *options, stdin=texts)
                plain = tool("decrypt", "--trim", *options, stdin=cipher)
                self.assertEqual(plain.split(b"\n")[:-1], [code(row["decryption_gbk"]) for row in rows])

class ToolDecryptionVectors(unittest.TestCase):
    def test_lenient_readings_are_the_plugins(self):
        rows = read_vectors(DECRYPTION_VECTORS)
        assert rows, "no vectors in " + DECRYPTION_VECTORS
        for row in rows:
            with self.subTest(row["name"]):
                given = ("--encoding", "gbk", b"--key=" + row["key_gbk"], "--", row["cipher_gbk"])
                self.assertEqual(tool("decrypt", "--lenient", "--trim", *given), row["decryption_gbk"] + b"\n")
                self.assertEqual(tool("decrypt", "--form", "raw", "--lenient", *given), row["raw_gbk"] + b"\n")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    TOOL, VECTORS, DECRYPTION_VECTORS = sys.argv[1], sys.argv[2], sys.argv[3]
    unittest.main(argv=sys.argv[:1], verbosity=1)
