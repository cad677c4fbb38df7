#!/usr/bin/env python3
"""The kestu-cipher tool: its input modes, --lines (on a large file, and as
a co-process that writes a line and waits for its answer), and its error
messages and exit codes.

  kestu_cipher_tool_test.py PATH-TO-kestu-cipher
The environment variable KESTU_CIPHER_VERSION names the version --version
must print.
"""
import os
import random
import resource
import select
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "oracle"))
from oracle import encrypt_text, unescape  # noqa: E402

TOOL = None

EXIT_USAGE, EXIT_INVALID_INPUT, EXIT_NOT_DECIPHERABLE, EXIT_IO, EXIT_INTERNAL = 2, 3, 4, 5, 6
NOBODY = 65534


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

    def test_a_large_text_from_a_file_or_a_pipe(self):
        # Larger than any block the input is read in, with and without a size known ahead.
        text = ("价格 price %d; " * 10000 % tuple(range(10000))).encode()
        with tempfile.TemporaryFile() as plain:
            plain.write(text + b"\n")
            plain.seek(0)
            from_file = ok("encrypt", "--key", "k", stdin=plain)
        self.assertEqual(ok("encrypt", "--key", "k", stdin=text), from_file)
        self.assertEqual(ok("decrypt", "--key", "k", stdin=from_file), text + b"\n")

    def test_results_longer_than_a_realistic_text_gives(self):
        # The result's room is sized for common texts; the euro sign, one byte
        # in GBK and three in UTF-8, outgrows it, and the call is run again.
        euros = "€" * 5000
        gbk_euros = b"\x80" * 5000
        command = ok("encrypt", "--key", "k", euros)
        self.assertEqual(ok("encrypt", "--encoding", "gbk", "--key", "k", gbk_euros), command)
        raw = ok("encrypt", "--form", "raw", "--encoding", "gbk", "--key", "k", gbk_euros).strip()
        self.assertEqual(ok("decrypt", "--form", "raw", "--key", "k", raw), (euros + "\n").encode())
        self.assertEqual(ok("decrypt", "--encoding", "gbk", "--key", "k", command.strip()), gbk_euros + b"\n")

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
            # A byte-order mark before a UTF-8 key (as Notepad saves one) is not part of it.
            with open(path, "wb") as f:
                f.write(b"\xef\xbb\xbf" + "密钥".encode() + b"\r\n")
            self.assertEqual(ok("encrypt", "--key-file", path, "text"), expected)
            with open(path, "wb") as f:
                f.write("密钥".encode("gbk") + b"\r\n")
            self.assertEqual(ok("encrypt", "--encoding", "gbk", "--key-file", path, "text"), expected)
            # In GBK the same three bytes are text ("锘" and the lead byte of the next pair) and stay.
            with open(path, "wb") as f:
                f.write(b"\xef\xbb\xbf\x6b")
            self.assertEqual(ok("encrypt", "--encoding", "gbk", "--key-file", path, "text"),
                             ok("encrypt", "--encoding", "gbk", "--key", b"\xef\xbb\xbf\x6b", "text"))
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

    def test_a_key_file_is_read_up_to_64_kib(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "key")
            for size, works in ((65536, True), (65537, False)):
                with open(path, "wb") as f:
                    f.write(b"k" * size)
                with self.subTest(size=size):
                    code, out, err = run("encrypt", "--key-file", path, "x")
                    if works:
                        self.assertEqual(out, ok("encrypt", "--key", "k" * size, "x"))
                    else:
                        self.assertEqual((code, out), (EXIT_IO, b""))
                        self.assertIn("cannot read the key file %s: longer than 64 KiB" % path, err)
        # An endless file stops there too, instead of filling the memory.
        code, _, err = run("encrypt", "--key-file", "/dev/zero", "x")
        self.assertEqual(code, EXIT_IO)
        self.assertIn("cannot read the key file /dev/zero: longer than 64 KiB", err)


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
                              (["encrypt", "--trim", "--key", "k", "x"], "--trim is for decrypt in the command form"),
                              (["decrypt", "--trim", "--form", "raw", "--key", "k", "x"],
                               "--trim is for decrypt in the command form"),
                              (["encrypt", "--keep-going", "--key", "k", "x"], "go with --lines"),
                              (["encrypt", "--threads", "0", "--lines", "--key", "k"], "--threads takes")):
            code, _, err = run(*args)
            self.assertEqual(code, EXIT_USAGE, args)
            self.assertIn(message, err)


    def test_every_value_may_follow_an_equals_sign(self):
        env = dict(os.environ, KESTU_TEST_KEY="k")
        with tempfile.NamedTemporaryFile() as key_file:
            key_file.write(b"k")
            key_file.flush()
            for name, value in (("--key", "k"), ("--key-file", key_file.name), ("--key-env", "KESTU_TEST_KEY")):
                with self.subTest(name=name):
                    self.assertEqual(ok("encrypt", name + "=" + value, "--form=raw", "--encoding=gbk", "x", env=env),
                                     ok("encrypt", name, value, "--form", "raw", "--encoding", "gbk", "x", env=env))
        self.assertEqual(ok("encrypt", "--lines", "--threads=2", "--key", "k", stdin=b"a\nb\n"),
                         ok("encrypt", "--lines", "--threads", "2", "--key", "k", stdin=b"a\nb\n"))


class Decryption(unittest.TestCase):
    """What the tool gives back: the text exactly, or what the plugin gives."""

    def test_every_text_encryption_takes_comes_back_exactly(self):
        for text in ("  x  ", "a€", " €", "€€€", "€中", "\u3000全角\u3000", "€ "):
            for form in ("command", "raw"):
                with self.subTest(text=text, form=form):
                    cipher = ok("encrypt", "--form", form, "--key", "密钥", "--", text).strip()
                    self.assertEqual(ok("decrypt", "--form", form, "--key", "密钥", cipher), (text + "\n").encode())

    def test_trim_takes_the_euro_sign_for_a_character(self):
        # In GBK "€" is the one byte 0x80, not the first half of a pair.
        for text, trimmed in (("€ ", "€"), (" a€ ", "a€"), ("\u3000€\u3000", "€")):
            with self.subTest(text=text):
                cipher = ok("encrypt", "--key", "密钥", "--", text).strip()
                self.assertEqual(ok("decrypt", "--trim", "--key", "密钥", cipher), (trimmed + "\n").encode())

    def test_strict_refuses_what_encryption_never_gives(self):
        # Whole blocks with valid padding under the right key, deciphering to
        # bytes that no encryption of a text gives.
        for form, deciphered in (("command", b"no byte-order mark"), ("command", b"\xef\xbb\xbfa\x00b"),
                                 ("raw", b"a\x00b")):
            with self.subTest(form=form, deciphered=deciphered):
                code, out, err = run("decrypt", "--form", form, "--key", "k", encrypt_text(deciphered, b"k"))
                self.assertEqual((code, out), (EXIT_NOT_DECIPHERABLE, b""), err)
                self.assertIn("wrong key or damaged cipher text", err)

    def test_lenient_trim_gives_what_a_scripts_decryption_delivers(self):
        # Seen from the plugin itself: Decryption of this text under 密码
        # delivers these GBK bytes (a wrong key's garbage, "?" for what GBK lacks).
        self.assertEqual(ok("decrypt", "--lenient", "--trim", "--encoding", "gbk", "--key", "密码".encode("gbk"),
                            "fLboFLvgi5fYqdTxjHwrsA=="), bytes.fromhex("3F3FA8B03F093F4D3F") + b"\n")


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
        cipher = ok("encrypt", "--lines", "--form", "raw", "--key", "k", stdin=data).split(b"\n")
        self.assertEqual(cipher[-1], b"")
        self.assertEqual(len(cipher) - 1, len(expected))
        for line, text in zip(cipher, expected):
            self.assertEqual(line + b"\n", ok("encrypt", "--form", "raw", "--key", "k", "--", text))
            self.assertEqual(ok("decrypt", "--form", "raw", "--key", "k", line), text + b"\n")

    def test_an_empty_input_gives_no_lines(self):
        self.assertEqual(ok("encrypt", "--lines", "--key", "k", stdin=b""), b"")

    def test_a_bad_line_stops_with_its_number_after_the_good_ones(self):
        code, out, err = run("encrypt", "--lines", "--key", "k", stdin=b"one\ntwo\nth\xffree\nfour\n")
        self.assertEqual(code, EXIT_INVALID_INPUT)
        self.assertIn("line 3:", err)
        self.assertEqual(out.count(b"\n"), 2)

    def test_a_deciphered_line_break_cannot_be_written_as_one_line(self):
        # A reader of the output would take a CR for a line end as well as an LF.
        for text, what in (("two\nlines", "line feed"), ("ends in CR\r", "carriage return"),
                           ("a\rb", "carriage return"), ("\r\n", "line feed")):
            with self.subTest(text=text):
                cipher = ok("encrypt", "--key", "k", "--", text)
                self.assertEqual(ok("decrypt", "--key", "k", cipher.strip()), (text + "\n").encode())
                good = ok("encrypt", "--key", "k", "fine")
                code, out, err = run("decrypt", "--lines", "--key", "k", stdin=good + cipher + good)
                self.assertEqual((code, out), (EXIT_NOT_DECIPHERABLE, b"fine\n"))
                self.assertIn("line 2: the deciphered text holds a %s, which --lines cannot carry" % what, err)
                code, out, err = run("decrypt", "--lines", "--keep-going", "--key", "k", stdin=good + cipher + good)
                self.assertEqual((code, out), (EXIT_NOT_DECIPHERABLE, b"fine\n\nfine\n"))
                self.assertIn("line 2: ", err)


def read_line(stream, pending, timeout):
    """The next line from a pipe, waiting at most timeout seconds; pending: bytes read past it."""
    while b"\n" not in pending:
        ready, _, _ = select.select([stream], [], [], timeout)
        if not ready:
            raise AssertionError("no answer within %s s (read so far: %r)" % (timeout, pending))
        chunk = os.read(stream.fileno(), 65536)
        if not chunk:
            raise AssertionError("the tool ended its output (read so far: %r)" % pending)
        pending += chunk
    line, _, rest = pending.partition(b"\n")
    return line, rest


class CoProcess(unittest.TestCase):
    """A server keeps the tool running, writes a line and waits for its answer."""

    def converse(self, args, exchanges, exit_code=0):
        tool = subprocess.Popen([TOOL, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        try:
            pending = b""
            for sent, wanted in exchanges:
                tool.stdin.write(sent)
                tool.stdin.flush()
                for expected in wanted:
                    line, pending = read_line(tool.stdout, pending, 10)
                    self.assertEqual(line, expected, sent)
            tool.stdin.close()
            self.assertEqual(pending + tool.stdout.read(), b"")
            self.assertEqual(tool.wait(10), exit_code)
            return tool.stderr.read().decode()
        finally:
            if tool.poll() is None:
                tool.kill()
                tool.wait()
            tool.stdout.close()
            tool.stderr.close()

    def test_each_line_is_answered_while_the_input_stays_open(self):
        texts = [b"first", "第二".encode(), b"", b"  spaced  ", b"x" * 100000]
        for form in ("command", "raw"):
            ciphers = [ok("encrypt", "--form", form, "--key", "k", "--", text).rstrip(b"\n") for text in texts]
            for threads in ("1", "3"):
                with self.subTest(form=form, threads=threads):
                    options = ["--lines", "--threads", threads, "--form", form, "--key", "k"]
                    self.converse(["encrypt", *options], [(t + b"\n", [c]) for t, c in zip(texts, ciphers)])
                    # CR LF line ends, and two lines written at once.
                    self.converse(["decrypt", *options], [(ciphers[0] + b"\r\n", [texts[0]]),
                                                          (ciphers[1] + b"\n" + ciphers[2] + b"\n", texts[1:3])])

    def test_a_failing_line_is_answered_at_once_with_keep_going(self):
        good = ok("encrypt", "--key", "k", "fine").rstrip(b"\n")
        errors = self.converse(["decrypt", "--lines", "--keep-going", "--key", "k"],
                               [(b"not*base64\n", [b""]), (good + b"\n", [b"fine"])], EXIT_NOT_DECIPHERABLE)
        self.assertIn("line 1: ", errors)


def tasks_of_user(uid):
    """How many threads, of every process, run under the user."""
    count = 0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            for task in os.listdir("/proc/%s/task" % pid):
                with open("/proc/%s/task/%s/status" % (pid, task)) as status:
                    count += any(line.split()[1:2] == [str(uid)] for line in status if line.startswith("Uid:"))
        except OSError:
            pass  # a process that ended meanwhile
    return count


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

    def test_unreadable_input_gives_the_reason(self):
        directory = os.open("/", os.O_RDONLY)
        try:
            for args in (["encrypt", "--key", "k"], ["encrypt", "--lines", "--key", "k"],
                         ["encrypt", "--lines", "--threads", "2", "--key", "k"]):
                code, _, err = run(*args, stdin=directory)
                self.assertEqual(code, EXIT_IO, args)
                self.assertIn("cannot read the standard input: Is a directory", err)
        finally:
            os.close(directory)

    def test_unwritable_output_gives_the_reason(self):
        for args, stdin in ((["encrypt", "--key", "k", "text"], b""), (["--help"], b""), (["--version"], b""),
                            (["encrypt", "--lines", "--key", "k"], b"a\nb\n"),
                            (["encrypt", "--lines", "--threads", "3", "--key", "k"], b"a\nb\n")):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                code, _, err = run(*args, stdin=stdin, stdout=full)
                self.assertEqual(code, EXIT_IO)
                self.assertIn("kestu-cipher: cannot write the output: No space left on device", err)

    def test_threads_that_cannot_start_end_the_run_before_any_output(self):
        # A user allowed few more threads than it runs: the tool starts some
        # of its threads, then no more (root is not held to the limit, so a
        # test run as root runs the tool as nobody).
        as_root = os.geteuid() == 0
        uid = NOBODY if as_root else os.getuid()
        limit = tasks_of_user(uid) + 4

        def hold_to_limit():
            resource.setrlimit(resource.RLIMIT_NPROC, (limit, limit))

        account = {"user": NOBODY, "group": NOBODY, "extra_groups": []} if as_root else {}
        # Leak checking at the end needs a thread of its own.
        env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        done = subprocess.run([TOOL, "encrypt", "--lines", "--threads", "64", "--key", "k"], input=b"a\n" * 1000,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, preexec_fn=hold_to_limit,
                              **account)
        err = done.stderr.decode()
        self.assertEqual((done.returncode, done.stdout), (EXIT_INTERNAL, b""), err)
        self.assertRegex(err, r"^kestu-cipher: cannot start thread \d+ of 65 for --threads 64: .*; nothing was written\n$")

    def test_version(self):
        self.assertEqual(ok("--version"), b"kestu-cipher %s\n" % os.environ["KESTU_CIPHER_VERSION"].encode())
        self.assertEqual(ok("encrypt", "--version", "--key", "k"), ok("--version"))

    def test_help_explains_the_forms(self):
        code, out, _ = run("--help")
        self.assertEqual(code, 0)
        for word in (b"command", b"raw", b"--lines", b"--encoding", b"--key-file", b"--key-env", b"--no-escape",
                     b"--lenient", b"--trim", b"--version", b"--threads", b"Exit codes"):
            self.assertIn(word, out)


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main(verbosity=1)
