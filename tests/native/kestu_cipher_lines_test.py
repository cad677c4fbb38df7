#!/usr/bin/env python3
"""kestu-cipher --lines on a generated file of a few MiB (Chinese and ASCII
lines, empty lines, long lines, CR LF line ends): the output of the batches
with 1, 2 and 8 threads is every byte the output of the per-text path
(--per-text, one thread); lines that fail stop the run at the first of them
or, with --keep-going, leave an empty line in their place and are reported
in order, in a run over several threads.

  kestu_cipher_lines_test.py PATH-TO-kestu-cipher [MIB]
"""
import os
import random
import subprocess
import sys
import tempfile
import unittest

TOOL = None
MIB = 3
KEY = "密钥"
WORDS = ["你好", "世界", "加密", "，", "。", "数据", "服务器", "hello", "world", "line", "0123456789", "a+b/c=d",
         "·", "—", "\u3000"]


def generate_lines(size, seed=12):
    """Lines of mixed text to about `size` bytes of UTF-8."""
    rng = random.Random(seed)
    lines, total = [], 0
    while total < size:
        kind = rng.random()
        if kind < 0.05:
            line = ""
        elif kind < 0.06:
            line = "长" * rng.randint(20000, 60000)  # longer than a batch's share of input
        else:
            line = "".join(rng.choice(WORDS) for _ in range(rng.randint(1, 30)))
            if rng.random() < 0.1:
                line = " " + line + "  "
        lines.append(line)
        total += len(line.encode()) + 1
    return lines


def run(args, stdin_path):
    with open(stdin_path, "rb") as stdin:
        done = subprocess.run([TOOL, *args], stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return done.returncode, done.stdout, done.stderr


class Lines(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        lines = generate_lines(MIB << 20)
        cls.plain = os.path.join(cls.folder.name, "plain.txt")
        with open(cls.plain, "wb") as f:
            # Every tenth line with CR LF, which the tool reads as LF.
            f.write(b"".join(line.encode() + (b"\r\n" if i % 10 == 3 else b"\n") for i, line in enumerate(lines)))
        cls.line_count = len(lines)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def same_at_every_thread_count(self, action, form, stdin_path, extra=()):
        """The batches' output at 1, 2 and 8 threads against the per-text path's; returns that output."""
        options = [action, "--lines", "--form", form, "--key", KEY, *extra]
        code, wanted, errors = run(options + ["--per-text", "--threads", "1"], stdin_path)
        for threads in ("1", "2", "8"):
            with self.subTest(action=action, form=form, threads=threads, extra=extra):
                got = run(options + ["--threads", threads], stdin_path)
                self.assertEqual(got[0], code)
                self.assertEqual(got[2], errors)
                self.assertEqual(len(got[1]), len(wanted))
                self.assertTrue(got[1] == wanted, "the outputs differ from byte %d" %
                                next((i for i, (a, b) in enumerate(zip(got[1], wanted)) if a != b), -1))
        return code, wanted, errors

    def test_both_forms_both_directions_as_the_per_text_path(self):
        for form in ("command", "raw"):
            code, cipher, errors = self.same_at_every_thread_count("encrypt", form, self.plain)
            self.assertEqual((code, errors), (0, b""))
            self.assertEqual(cipher.count(b"\n"), self.line_count)
            cipher_path = self.path("cipher-" + form)
            with open(cipher_path, "wb") as f:
                f.write(cipher)
            code, plain, errors = self.same_at_every_thread_count("decrypt", form, cipher_path)
            self.assertEqual((code, errors), (0, b""))
            with open(self.plain, "rb") as f:
                original = f.read().replace(b"\r\n", b"\n").split(b"\n")[:-1]
            self.assertEqual(plain.split(b"\n")[:-1], original)

    def damaged_cipher(self):
        """The raw cipher text of the file with damaged lines in several batches; their line numbers."""
        code, cipher, _ = run(["encrypt", "--lines", "--form", "raw", "--key", KEY], self.plain)
        self.assertEqual(code, 0)
        lines = cipher.split(b"\n")[:-1]
        damaged = [3, 4, len(lines) // 3, len(lines) // 2, len(lines) - 1]
        for n in damaged:
            lines[n] = lines[n][:-4] if n % 2 else b"not*base64"
        path = self.path("damaged")
        with open(path, "wb") as f:
            f.write(b"".join(line + b"\n" for line in lines))
        return path, [n + 1 for n in damaged]

    def test_keep_going_reports_each_failing_line_in_order(self):
        path, numbers = self.damaged_cipher()
        code, plain, errors = self.same_at_every_thread_count("decrypt", "raw", path, ("--keep-going",))
        self.assertEqual(code, 4)
        reported = [int(line.split(b":")[1].split()[1]) for line in errors.splitlines()]
        self.assertEqual(reported, numbers)
        out = plain.split(b"\n")[:-1]
        self.assertEqual(len(out), self.line_count)
        for n in numbers:
            self.assertEqual(out[n - 1], b"")

    def test_a_failing_line_stops_the_run_after_the_lines_before_it(self):
        path, numbers = self.damaged_cipher()
        code, plain, errors = self.same_at_every_thread_count("decrypt", "raw", path)
        self.assertEqual(code, 4)
        self.assertEqual(errors.count(b"\n"), 1)
        self.assertIn(b"line %d: " % numbers[0], errors)
        self.assertEqual(plain.count(b"\n"), numbers[0] - 1)


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    TOOL = sys.argv[1]
    if len(sys.argv) == 3:
        MIB = int(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=1)
