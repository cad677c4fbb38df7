#!/usr/bin/env python3
"""The kestu-cipher tool: its input modes, --lines on a large file, and its
error messages and exit codes.

  kestu_cipher_tool_test.py PATH-TO-kestu-cipher
"""
import os
import random
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "oracle"))
from oracle import encrypt_text, unescape  # noqa: E402

TOOL = None

EXIT_USAGE, EXIT_INVALID_INPUT, EXIT_NOT_DECIPHERABLE, EXIT_IO = 2, 3, 4, 5


def run(*args, stdin=b"", stdout=subprocess.PIPE, env=None):
    """Runs the tool with argument strings or bytes; stdin: bytes or an open descriptor."""
    if isinstance(stdin, bytes):
        done = subprocess.run([TOOL, *args], input=stdin, stdout=stdout, stderr=subprocess.PIPE, env=env)
    else:
        done = subprocess.run([TOOL, *args], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, env=env)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def ok(*args, stdin=b"", env=None):
    code, out, err = run(*args, stdin=stdin, env=env)
    if code != 0:
        raise AssertionError("exit %d: %s" % (code, err))
    return out


class SingleText(unittest.TestCase):
    def test_argument_stdin_and_dash_give_the_same_cipher_text(self):
        from_argument = ok("encrypt", "--key", "密钥", "你好 world")
        self.assertTrue(from_argument.endswith(b"\n"))
        for stdin in ("你好 world".encode(), "你好 world\n".encode(), "你好 world\r\n".encode()):
            self.assertEqual(ok("encrypt", "--key", "密钥", stdin=stdin), from_argument)
            self.assertEqual(ok("encrypt", "--key=密钥", "-", stdin=stdin), from_argument)
        self.assertEqual(ok("decrypt", "--key", "密钥", from_argument.strip()), "你好 world\n".encode())

    def test_decrypt_accepts_the_escaped_and_the_unescaped_form(self):
        cipher = ok("encrypt", "--key", "k", "some text for escapes ~~~~").strip().decode()
        self.assertIn("%", cipher)
        for text in (cipher, unescape(cipher)):
            self.assertEqual(ok("decrypt", "--key", "k", text), b"some text for escapes ~~~~\n")

    def test_gbk_and_utf8_callers_share_cipher_texts(self):
        for form in ("command", "raw"):
            utf8 = ok("encrypt", "--form", form, "--key", "中文", "测试")
            gbk = ok("encrypt", "--form", form, "--encoding", "gbk", "--key", "中文".encode("gbk"),
                     "测试".encode("gbk"))
            self.assertEqual(utf8, gbk, form)
            self.assertEqual(ok("decrypt", "--form", form, "--encoding", "gbk", "--key", "中文".encode("gbk"),
                                utf8.strip()), "测试".encode("gbk") + b"\n")

    def test_a_text_that_looks_like_an_option_after_double_dash(self):
        cipher = ok("encrypt", "--key", "k", "--", "--lines").strip()
        self.assertEqual(ok("decrypt", "--key", "k", "--", cipher), b"--lines\n")

    def test_empty_text_and_empty_key(self):
        cipher = ok("encrypt", "--key", "", "")
        self.assertEqual(len(cipher.strip()), 14)  # 12 Base64 characters, one "=" escaped
        self.assertEqual(ok("decrypt", "--key=", cipher.strip()), b"\n")


class KeySources(unittest.TestCase):
    """--key-file and --key-env give the same key as --key, in the same encoding."""

    def test_file_environment_and_argument_agree(self):
        expected = ok("encrypt", "--key", "密钥", "text")
        with tempfile.TemporaryDirectory() as folder:
            # One trailing line end goes; a second one, or spaces, stay part of the key.
            for content, key in ((b"\xe5\xaf\x86\xe9\x92\xa5", "密钥"), ("密钥\n".encode(), "密钥"),
                                 ("密钥\r\n".encode(), "密钥"), ("密钥\n\n".encode(), "密钥\n"),
                                 (b" k ", " k "), (b"", "")):
                path = os.path.join(folder, "key")
                with open(path, "wb") as f:
                    f.write(content)
                with self.subTest(content=content):
                    self.assertEqual(ok("encrypt", "--key-file", path, "text"),
                                     ok("encrypt", "--key", key, "text"))
            with open(path, "wb") as f:
                f.write("密钥".encode("gbk") + b"\r\n")
            self.assertEqual(ok("encrypt", "--encoding", "gbk", "--key-file", path, "text"), expected)
        env = dict(os.environ, KESTU_TEST_KEY="密钥")
        self.assertEqual(ok("encrypt", "--key-env", "KESTU_TEST_KEY", "text", env=env), expected)
        self.assertEqual(ok("decrypt", "--key-env=KESTU_TEST_KEY", expected.strip(), env=env), b"text\n")

    def test_key_source_errors(self):
        env = {k: v for k, v in os.environ.items() if k != "KESTU_TEST_UNSET"}
        code, _, err = run("encrypt", "--key-env", "KESTU_TEST_UNSET", "x", env=env)
        self.assertEqual(code, EXIT_USAGE)
        self.assertIn("KESTU_TEST_UNSET is not set", err)
        code, _, err = run("encrypt", "--key-file", "/nonexistent/key", "x")
        self.assertEqual(code, EXIT_IO)
        self.assertIn("cannot read the key file /nonexistent/key", err)
        code, _, err = run("encrypt", "--key", "a", "--key-env", "HOME", "x")
        self.assertEqual(code, EXIT_USAGE)
        self.assertIn("give the key once", err)


class Flags(unittest.TestCase):
    def test_no_escape_gives_the_plain_base64_a_script_decrypts(self):
        text = "reply ~~~~ 回复 ????"
        escaped = ok("encrypt", "--key", "k", text).strip().decode()
        plain = ok("encrypt", "--no-escape", "--key", "k", text).strip().decode()
        self.assertIn("%", escaped)
        self.assertNotIn("%", plain)
        self.assertEqual(plain, unescape(escaped))
        self.assertEqual(ok("decrypt", "--key", "k", plain), (text + "\n").encode())
        raw = ok("encrypt", "--form", "raw", "--key", "k", text)
        self.assertEqual(ok("encrypt", "--form", "raw", "--no-escape", "--key", "k", text), raw)

    def test_strict_refuses_what_lenient_reads_as_the_plugin_does(self):
        # A whole block under another key: its padding is not valid under "k".
        other = encrypt_text(b"12345678", b"other")
        truncated = ok("encrypt", "--form", "raw", "--key", "k", "a longer text, two blocks").strip()[:12]
        for cipher in (other, truncated.decode()):
            with self.subTest(cipher=cipher):
                code, out, err = run("decrypt", "--form", "raw", "--key", "k", cipher)
                self.assertEqual(code, EXIT_NOT_DECIPHERABLE, err)
                self.assertIn("wrong key or damaged cipher text", err)
                self.assertEqual(out, b"")
        # Leniently the padding is not checked (the deciphered bytes may still
        # fail as UTF-8, but not as a cipher text).
        code, _, err = run("decrypt", "--form", "raw", "--lenient", "--key", "k", other)
        self.assertNotEqual(code, EXIT_NOT_DECIPHERABLE, err)
        self.assertEqual(ok("decrypt", "--form", "raw", "--lenient", "--encoding", "gbk", "--key", "k",
                            encrypt_text(b"abc", b"k")), b"abc\n")

    def test_flags_belong_to_one_direction(self):
        for args, message in ((["decrypt", "--no-escape", "--key", "k", "x"], "--no-escape is for encrypt"),
                              (["encrypt", "--lenient", "--key", "k", "x"], "--lenient is for decrypt"),
                              (["encrypt", "--keep-going", "--key", "k", "x"], "go with --lines"),
                              (["encrypt", "--threads", "0", "--lines", "--key", "k"], "--threads takes")):
            code, _, err = run(*args)
            self.assertEqual(code, EXIT_USAGE, args)
            self.assertIn(message, err)


class Lines(unittest.TestCase):
    def lines(self, count):
        rng = random.Random(7)
        words = ["alpha", "中文", "测试", "密钥", "x+y/z=", "  spaced  ", "", "你好，世界", "0123456789"]
        return [" ".join(rng.choice(words) for _ in range(rng.randint(0, 12))).strip() for _ in range(count)]

    def test_many_lines_encrypt_line_by_line_and_come_back(self):
        plain = self.lines(20000)
        data = ("\n".join(plain[:10000]) + "\n" + "\r\n".join(plain[10000:])).encode()  # no final line end
        for form in ("command", "raw"):
            with self.subTest(form=form):
                cipher = ok("encrypt", "--lines", "--form", form, "--key", "密钥", stdin=data)
                cipher_lines = cipher.decode().split("\n")
                self.assertEqual(cipher_lines[-1], "")
                self.assertEqual(len(cipher_lines) - 1, len(plain))
                for index in (0, 1, 9999, 10000, 19999):
                    one = ok("encrypt", "--form", form, "--key", "密钥", "--", plain[index])
                    self.assertEqual(cipher_lines[index] + "\n", one.decode(), index)
                back = ok("decrypt", "--lines", "--form", form, "--key", "密钥", stdin=cipher)
                self.assertEqual(back.decode().split("\n")[:-1], plain)

    def test_line_ends_are_lf_or_cr_lf_and_nothing_more(self):
        # One CR before the LF goes with the line end; any other CR is text,
        # as is a CR at the very end of a last line without LF.
        data = b"a\r\r\nb\r\n\r\nc\rd\nlast\r"
        expected = [b"a\r", b"b", b"", b"c\rd", b"last\r"]
        cipher = ok("encrypt", "--lines", "--form", "raw", "--key", "k", stdin=data)
        self.assertEqual(ok("decrypt", "--lines", "--form", "raw", "--key", "k", stdin=cipher).split(b"\n")[:-1],
                         expected)
        for line, text in zip(cipher.split(b"\n"), expected):
            self.assertEqual(line + b"\n", ok("encrypt", "--form", "raw", "--key", "k", "--", text))

    def test_an_empty_input_gives_no_lines(self):
        self.assertEqual(ok("encrypt", "--lines", "--key", "k", stdin=b""), b"")

    def test_a_bad_line_stops_with_its_number_after_the_good_ones(self):
        code, out, err = run("encrypt", "--lines", "--key", "k", stdin=b"one\ntwo\nth\xffree\nfour\n")
        self.assertEqual(code, EXIT_INVALID_INPUT)
        self.assertIn("line 3:", err)
        self.assertEqual(out.count(b"\n"), 2)

    def test_a_deciphered_line_feed_cannot_be_written_one_per_line(self):
        cipher = ok("encrypt", "--key", "k", "two\nlines")
        self.assertEqual(ok("decrypt", "--key", "k", cipher.strip()), b"two\nlines\n")
        code, _, err = run("decrypt", "--lines", "--key", "k", stdin=cipher)
        self.assertEqual(code, EXIT_NOT_DECIPHERABLE)
        self.assertIn("line 1:", err)


class Errors(unittest.TestCase):
    def check(self, args, expected_code, message, stdin=b""):
        code, out, err = run(*args, stdin=stdin)
        self.assertEqual(code, expected_code, (args, err))
        self.assertIn(message, err, args)
        self.assertTrue(err.startswith("kestu-cipher: "), err)
        self.assertEqual(out, b"", args)

    def test_usage(self):
        cases = [
            ([], "no action"),
            (["scramble", "--key", "k", "x"], "unknown action"),
            (["encrypt", "x"], "no key"),
            (["encrypt", "--key"], "--key needs a value"),
            (["encrypt", "--key", "k", "--form", "base64", "x"], "unknown form"),
            (["encrypt", "--key", "k", "--encoding", "latin-1", "x"], "unknown encoding"),
            (["encrypt", "--key", "k", "--verbose", "x"], "unknown option"),
            (["encrypt", "--key", "k", "x", "y"], "more than one text"),
            (["encrypt", "--lines", "--key", "k", "x"], "--lines reads"),
        ]
        for args, message in cases:
            self.check(args, EXIT_USAGE, message)

    def test_invalid_text_or_key(self):
        cases = [
            (["encrypt", "--key", "k", b"a\xffb"], "the text: not valid UTF-8 at byte 1"),
            (["encrypt", "--key", b"ab\xe4\xb8", "a"], "the key: not valid UTF-8 at byte 2"),
            (["encrypt", "--encoding", "gbk", "--key", "k", b"ab\xd6"], "the text: not valid GBK at byte 2"),
            (["encrypt", "--key", "k", "ab한국"], "the text: a character that GBK cannot hold at byte 2"),
            (["decrypt", "--key", "😀", "AAAA"], "the key: a character that GBK cannot hold at byte 0"),
        ]
        for args, message in cases:
            self.check(args, EXIT_INVALID_INPUT, message)
        self.check(["encrypt", "--key", "k"], EXIT_INVALID_INPUT, "the text: a zero byte at byte 1", stdin=b"a\0b")

    def test_not_decipherable(self):
        raw = ok("encrypt", "--form", "raw", "--encoding", "gbk", "--key", "k", "中文".encode("gbk")).strip()
        self.check(["decrypt", "--key", "k", raw], EXIT_NOT_DECIPHERABLE, "wrong key")
        self.check(["decrypt", "--key", "k", "AAAA中文"], EXIT_NOT_DECIPHERABLE,
                   "the text: not a cipher text: a character outside ASCII at byte 4")

    def test_unreadable_input(self):
        directory = os.open("/", os.O_RDONLY)
        try:
            for args in (["encrypt", "--key", "k"], ["encrypt", "--lines", "--key", "k"]):
                code, _, err = run(*args, stdin=directory)
                self.assertEqual(code, EXIT_IO, args)
                self.assertIn("cannot read the standard input", err)
        finally:
            os.close(directory)

    def test_unwritable_output(self):
        with open("/dev/full", "wb") as full:
            code, _, err = run("encrypt", "--key", "k", "text", stdout=full)
        self.assertEqual(code, EXIT_IO)
        self.assertIn("cannot write the output", err)

    def test_help_explains_the_forms(self):
        code, out, _ = run("--help")
        self.assertEqual(code, 0)
        for word in (b"command", b"raw", b"--lines", b"--encoding", b"--key-file", b"--key-env", b"--no-escape",
                     b"--lenient", b"--threads", b"Exit codes"):
            self.assertIn(word, out)


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main(verbosity=1)
