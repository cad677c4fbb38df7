#!/usr/bin/env python3
"""One recipe under examples/ against the checks every recipe shares:

1. its own check of the shared vectors;
2. its own check of vectors that the kestu-cipher tool makes here: texts and
   keys holding "€", and texts with spaces, tabs and line ends at their ends,
   which must come back exactly;
3. its answers through its batch command beside the tool's: texts and keys
   that GBK cannot hold and lower-case escapes, where it must answer as the
   tool does; and cipher texts that no encryption under the key gives (wrong
   keys, damaged and crafted cipher texts, the plugin-made rows of the
   decryption vectors), each of which it must refuse or decipher to the text
   that the tool's strict decryption gives.

  recipe_test.py --tool KESTU-CIPHER --vectors VECTORS [--decryption-vectors FILE] -- RECIPE-COMMAND...
"""
import argparse
import base64
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "oracle"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from oracle import MARK, derived_key, des_ecb, pad  # noqa: E402
from vector_file import read_vectors  # noqa: E402

TOOL_ARGUMENTS = {
    "encrypt": ["encrypt"],
    "reply": ["encrypt", "--no-escape"],
    "decrypt": ["decrypt"],
    "encrypt-raw": ["encrypt", "--form", "raw"],
    "decrypt-raw": ["decrypt", "--form", "raw"],
}
TOOL_REFUSES = (3, 4)  # exit codes: an invalid text or key; a wrong key or damaged cipher text
DECRYPTIONS = ("decrypt", "decrypt-raw")


class Refused:
    """A refusal: any two are the same answer, whatever their messages."""

    def __init__(self, message):
        self.message = message

    def __eq__(self, other):
        return isinstance(other, Refused)

    def __repr__(self):
        return "refused (%s)" % self.message.strip()


class Tool:
    """The kestu-cipher tool, whose answers the recipe's are held against."""

    def __init__(self, path):
        self.path = path

    def answer(self, action, key, text, encoding="utf-8"):
        """The result (str, or bytes for GBK) or a Refused; key and text are
        str, or bytes for GBK."""
        gbk = encoding == "gbk"
        args = [self.path, *TOOL_ARGUMENTS[action], "--encoding", encoding, "--key", key if gbk else key.encode()]
        data = text if gbk else text.encode()
        # A text with a zero byte cannot be an argument: standard input, whose one line end is not the text's.
        if b"\0" in data:
            done = subprocess.run(args + ["-"], input=data + b"\n", capture_output=True)
        else:
            done = subprocess.run(args + ["--", data], capture_output=True)
        if done.returncode in TOOL_REFUSES:
            return Refused(done.stderr.decode(errors="replace"))
        if done.returncode != 0 or not done.stdout.endswith(b"\n"):
            raise RuntimeError("kestu-cipher %s: exit %d: %s" % (action, done.returncode, done.stderr.decode()))
        return done.stdout[:-1] if gbk else done.stdout[:-1].decode()

    def gbk_of(self, text):
        """A text's code page 936 bytes, as the tool makes them (through the raw form)."""
        return self.answer("decrypt-raw", b"k", self.answer("encrypt-raw", "k", text).encode(), "gbk")

    def text_of(self, gbk):
        """The text of code page 936 bytes as the tool reads them, or a Refused."""
        cipher_text = self.answer("encrypt-raw", b"k", gbk, "gbk")
        return cipher_text if isinstance(cipher_text, Refused) else self.answer("decrypt-raw", "k", cipher_text.decode())


class Recipe:
    """A recipe's command line: check [VECTORS] and batch."""

    def __init__(self, command):
        self.command = command

    def check(self, vectors):
        """Runs the recipe's own check of a vector file; true if it passed with no failure."""
        done = subprocess.run(self.command + ["check", vectors], capture_output=True)
        output = done.stdout.decode(errors="replace")
        print(output + done.stderr.decode(errors="replace"), end="")
        return done.returncode == 0 and re.search(r"^[1-9]\d* passed, 0 failed$", output, re.M) is not None

    def answers(self, requests):
        """The recipe's answers (str or Refused) to (action, key, text) requests, in one batch run."""
        lines = "".join("%s\t%s\t%s\n" % (action, key.encode().hex(), text.encode().hex())
                        for action, key, text in requests)
        done = subprocess.run(self.command + ["batch"], input=lines.encode(), capture_output=True)
        replies = done.stdout.decode().splitlines()
        if done.returncode != 0 or len(replies) != len(requests):
            raise RuntimeError("batch: exit %d, %d answers to %d requests: %s"
                               % (done.returncode, len(replies), len(requests), done.stderr.decode()))
        return [bytes.fromhex(value).decode() if kind == "ok" else Refused(value)
                for kind, value in (reply.split("\t", 1) for reply in replies)]


class Case:
    """One request, and how the recipe's answer is judged against the tool's:
    "same" (the same text, or both refuse) or "refuse or same"."""

    def __init__(self, name, action, key, text, judge="refuse or same", tool_answer=None):
        self.name, self.action, self.key, self.text, self.judge = name, action, key, text, judge
        self.tool_answer = tool_answer  # None: asked of the tool in utf-8

    def passes(self, answer):
        return answer == self.tool_answer or (self.judge == "refuse or same" and isinstance(answer, Refused))


# Vectors made by the tool: (name, text, key). Their texts must come back exactly.
TOOL_MADE_VECTORS = [
    ("euro-price", "价格€", "密钥"),
    ("euro-after-letter", "a€", "k"),
    ("euro-space-after", "€ ", "k"),
    ("euro-space-before", " €", "k"),
    ("euro-three", "€€€", "k"),
    ("euro-before-chinese", "€中", "密钥"),
    ("euro-alone", "€", "k"),
    ("euro-key", "price", "k€"),
    ("euro-text-and-key", "价格€", "€"),
    ("ascii-spaces-at-ends", "  x  ", "密钥"),
    ("full-width-spaces-at-ends", "\u3000中文\u3000", "密钥"),
    ("one-space", " ", "k"),
    ("one-full-width-space", "\u3000", "k"),
    ("tabs-at-ends", "\tx\t", "k"),
    ("line-feed-at-end", "line\n", "k"),
    ("cr-lf-at-start", "\r\nline", "k"),
    ("key-with-spaces-at-ends", "text", " key "),
]


def write_tool_made_vectors(tool, path):
    with open(path, "w", encoding="utf-8") as vectors:
        vectors.write("# Made by kestu-cipher for this run.\nname\ttext_gbk\tkey_gbk\tcommand\traw\n")
        for name, text, key in TOOL_MADE_VECTORS:
            fields = [name, tool.gbk_of(text).hex(), tool.gbk_of(key).hex(),
                      tool.answer("encrypt", key, text), tool.answer("encrypt-raw", key, text)]
            vectors.write("\t".join(fields) + "\n")


def refusal_cases(cipher_text):
    # Texts and keys that GBK cannot hold, and a zero byte, which ends a script's text.
    cases = [Case("text %r: %s" % (text, action), action, "密钥", text, "same")
             for text in ("😀", "ab한", "a\0b") for action in ("encrypt", "reply", "encrypt-raw")]
    return cases + [Case("key 😀: %s" % action, action, "😀", text, "same")
                    for action, text in (("encrypt", "x"), ("encrypt-raw", "x"), ("decrypt", cipher_text))]


def escape_cases(tool):
    escaped = tool.answer("encrypt", "k", "escape-25")
    assert all(e in escaped for e in ("%2B", "%2F", "%3D")), "the case no longer holds all three escapes: " + escaped
    lower = re.sub("%(2B|2F|3D)", lambda found: found.group(0).lower(), escaped)
    return [Case("lower-case escapes", "decrypt", "k", lower, "same"),
            Case("escapes in both cases", "decrypt", "k", escaped.replace("%2F", "%2f"), "same")]


# Under these keys the cipher texts of 数据加密 under 密钥 decipher with valid
# padding (found by search), so only the checks after the padding can refuse
# them: the mark in the command form, zero bytes and code page 936 in the raw.
PADDING_PASSING_KEYS = {"command": ["wrong-125", "wrong-206", "wrong-557", "wrong-595"],
                        "raw": ["wrong-115", "wrong-158", "wrong-370", "wrong-811"]}


def has_valid_padding(data):
    return 1 <= data[-1] <= 8 and data[-data[-1]:] == bytes([data[-1]]) * data[-1]


def wrong_key_cases(cipher_texts):
    cases = []
    for form, cipher_text in cipher_texts.items():
        for key in PADDING_PASSING_KEYS[form]:
            deciphered = des_ecb(base64.b64decode(cipher_text), derived_key(key.encode()), decipher=True)
            assert has_valid_padding(deciphered), "%s no longer deciphers with valid padding" % key
        for key in PADDING_PASSING_KEYS[form] + ["wrong", "密钥 ", "密", ""]:
            cases += [Case("%s cipher text, wrong key %r: %s" % (form, key, action), action, key, cipher_text)
                      for action in DECRYPTIONS]
    return cases


def damaged(cipher_text):
    """Cipher texts cut short or altered: (what was done, the result)."""
    data = base64.b64decode(cipher_text)
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
    last = cipher_text.rstrip("=")
    assert len(last) < len(cipher_text), "the cipher text needs padding for the stray-bits case"
    # "C": the raw form's first block of 数据加密 under 密钥 then deciphers
    # to bytes with a zero byte, refused whatever the code page tables hold.
    changed = lambda at: cipher_text[:at] + ("C" if cipher_text[at] != "C" else "D") + cipher_text[at + 1:]
    return [
        ("last group dropped", cipher_text[:-4]),
        ("last character dropped", cipher_text[:-1]),
        ("shorter than a block", cipher_text[:8]),
        ("first block alone", base64.b64encode(data[:8]).decode()),
        ("a character changed in the first block", changed(1)),
        ("a character changed in the last block", changed(len(last) - 2)),
        ("stray low bits before the padding", last[:-1] + alphabet[alphabet.index(last[-1]) + 1] +
         cipher_text[len(last):]),
        ("padding missing", last),
        ("padding doubled", cipher_text + "=="),
        ("a space inside", cipher_text[:4] + " " + cipher_text[4:]),
        ("CR LF inside", cipher_text[:12] + "\r\n" + cipher_text[12:]),
        ("a line feed inside", cipher_text[:12] + "\n" + cipher_text[12:]),
        ("a line feed at the end", cipher_text + "\n"),
        ("a question mark inside", cipher_text[:4] + "?" + cipher_text[4:]),
        ("the URL-safe alphabet", cipher_text.replace("+", "-").replace("/", "_")),
        ("twice over", base64.b64encode(data * 2).decode()),
    ]


def damaged_cases(cipher_texts):
    return [Case("%s cipher text, %s: %s" % (form, what, action), action, "密钥", text)
            for form, cipher_text in cipher_texts.items()
            for what, text in damaged(cipher_text) for action in DECRYPTIONS]


# Deciphered bytes no encryption gives, enciphered here under the key "k"
# without padding of their own (des_ecb takes whole blocks).
CRAFTED_PLAIN_TEXTS = [
    ("a zero byte after the mark", pad(MARK + b"a\0b")),
    ("a zero byte", pad(b"a\0b")),
    ("overlong UTF-8", pad(MARK + b"\xc0\xaf")),
    ("an encoded surrogate", pad(MARK + b"\xed\xa0\x80")),
    ("UTF-8 cut short", pad(MARK + b"\xe4\xb8")),
    ("UTF-8 that GBK cannot hold", pad(MARK + "한".encode())),
    ("the mark twice", pad(MARK * 2 + b"a")),
    ("UTF-8 without the mark", pad("数据".encode())),
    ("the mark cut short", pad(MARK[:2] + b"a")),
    ("not code page 936", pad(b"\xff\xfe")),
    ("a byte 0xFF between letters", pad(b"a\xffb")),
    ("a lead byte at the end", pad(b"a\x81")),
    ("padding bytes that differ", b"abcde\x03\x02\x03"),
    ("padding of 9", b"abcdefg\x09"),
    ("padding of 0", b"abcdefg\x00"),
    ("nothing but padding", pad(b"")),
]


def crafted_cases():
    cases = []
    for what, plain in CRAFTED_PLAIN_TEXTS:
        cipher_text = base64.b64encode(des_ecb(plain, derived_key(b"k"))).decode()
        cases += [Case("%s: %s" % (what, action), action, "k", cipher_text) for action in DECRYPTIONS]
    return cases


def plugin_cases(tool, path):
    """The rows of the decryption vectors, as a server would be given them:
    the key as its text, the cipher text as its text (read as code page 936,
    or byte for byte where it is not). The tool's answer comes from the exact
    bytes, in GBK."""
    cases = []
    for row in read_vectors(path):
        key = tool.text_of(row["key_gbk"])
        if isinstance(key, Refused):
            raise RuntimeError("%s: a key the tool cannot read: %r" % (row["name"], key))
        cipher_text = tool.text_of(row["cipher_gbk"])
        if isinstance(cipher_text, Refused):
            cipher_text = row["cipher_gbk"].decode("latin-1")
        for action in DECRYPTIONS:
            answer = tool.answer(action, row["key_gbk"], row["cipher_gbk"], "gbk")
            if not isinstance(answer, Refused):
                answer = tool.text_of(answer)
            cases.append(Case("%s: %s" % (row["name"], action), action, key, cipher_text, tool_answer=answer))
    return cases


def check_answers(recipe, tool, cases):
    for case in cases:
        if case.tool_answer is None:
            case.tool_answer = tool.answer(case.action, case.key, case.text)
    failed, refused_alone = 0, []
    for case, answer in zip(cases, recipe.answers([(c.action, c.key, c.text) for c in cases])):
        if not case.passes(answer):
            failed += 1
            print("%s: the recipe gave %.100r, kestu-cipher %.100r" % (case.name, answer, case.tool_answer))
        elif answer != case.tool_answer:
            refused_alone.append(case.name)
    print("the recipe beside kestu-cipher: %d refused by the recipe where the tool gave a text%s"
          % (len(refused_alone), "".join("\n  " + name for name in refused_alone)))
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    return failed == 0 and len(cases) > 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--vectors", required=True)
    parser.add_argument("--decryption-vectors")
    parser.add_argument("recipe", nargs="+")
    args = parser.parse_args()
    tool, recipe = Tool(args.tool), Recipe(args.recipe)

    passed = recipe.check(args.vectors)
    with tempfile.TemporaryDirectory() as scratch:
        tool_made = os.path.join(scratch, "tool-made-vectors.tsv")
        write_tool_made_vectors(tool, tool_made)
        passed = recipe.check(tool_made) and passed

    command_text = tool.answer("reply", "密钥", "数据加密")
    cipher_texts = {"command": command_text, "raw": tool.answer("encrypt-raw", "密钥", "数据加密")}
    cases = (refusal_cases(command_text) + escape_cases(tool) + wrong_key_cases(cipher_texts) +
             damaged_cases(cipher_texts) + crafted_cases())
    if args.decryption_vectors and os.path.exists(args.decryption_vectors):
        cases += plugin_cases(tool, args.decryption_vectors)
    else:
        print("no decryption vectors at %s: their rows are not checked" % args.decryption_vectors)
    passed = check_answers(recipe, tool, cases) and passed
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
