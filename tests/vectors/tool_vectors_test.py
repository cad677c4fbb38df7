#!/usr/bin/env python3
"""The kestu-cipher tool against every row of the shared vectors: both forms,
both directions, one text per run (GBK arguments) and all rows in one
--lines run (UTF-8, the default encoding).

  tool_vectors_test.py PATH-TO-kestu-cipher PATH-TO-vectors.tsv
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "oracle"))
from oracle import unescape  # noqa: E402

TOOL = VECTORS = None


def read_vectors(path):
    """The rows as dicts, hex columns turned into bytes."""
    rows, columns = [], None
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if columns is None:
                columns = fields
                continue
            row = dict(zip(columns, fields))
            for name in ("text_gbk", "key_gbk", "decryption_gbk"):
                row[name] = bytes.fromhex(row[name])
            rows.append(row)
    return rows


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
                    self.assertEqual(self.gbk("decrypt", "command", key, cipher.encode()),
                                     row["decryption_gbk"] + b"\n")

    def test_raw_form_one_text_a_run(self):
        for row in self.rows:
            with self.subTest(row["name"]):
                key = row["key_gbk"]
                self.assertEqual(self.gbk("encrypt", "raw", key, row["text_gbk"]), row["raw"].encode() + b"\n")
                self.assertEqual(self.gbk("decrypt", "raw", key, row["raw"].encode()), row["text_gbk"] + b"\n")

    def test_all_rows_of_one_key_as_lines_in_utf8(self):
        keys = sorted({row["key_gbk"] for row in self.rows})
        for key in keys:
            rows = [row for row in self.rows if row["key_gbk"] == key]
            utf8_key = key.decode("gbk")
            with self.subTest(key=utf8_key, rows=len(rows)):
                texts = b"".join(row["text_gbk"].decode("gbk").encode() + b"\n" for row in rows)
                for form, column in (("command", "command"), ("raw", "raw")):
                    cipher = tool("encrypt", "--lines", "--form", form, "--key", utf8_key, stdin=texts)
                    self.assertEqual(cipher.decode().split("\n")[:-1], [row[column] for row in rows], form)
                    plain = tool("decrypt", "--lines", "--form", form, "--key", utf8_key, stdin=cipher)
                    wanted = "decryption_gbk" if form == "command" else "text_gbk"
                    self.assertEqual(plain.decode().split("\n")[:-1], [row[wanted].decode("gbk") for row in rows],
                                     form)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    TOOL, VECTORS = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=1)
