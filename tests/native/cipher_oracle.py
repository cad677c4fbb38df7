#!/usr/bin/env python3
"""Checks the cipher core on random inputs against independent answers.

  cipher_oracle.py [--runner RUNNER] [--exports-only] [--seed N] DRIVER

The native driver (cipher-oracle-driver) runs Base64Decode, Base64Encode,
Md5Hex, EncryptText, DecryptText, Unpad and the decrypt export; the Windows
one (direct-exports-oracle-driver, under RUNNER) runs the two direct exports
of Kestu.dll (--exports-only). Every expected value comes from here:
Python's base64 and hashlib, the openssl command line for DES-ECB (through
the shared oracle module), and a line-by-line transcription of the lenient decoding rules below, run on
random well-formed and malformed Base64.
"""
import argparse
import base64
import hashlib
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "oracle"))
import oracle  # noqa: E402

ALPHABET = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def is_lead(byte):
    """A byte of 0x81..0xFF takes the next one; 0x80, the euro sign, stands alone."""
    return byte > 0x80


def by_characters(text):
    """Splits GBK bytes into characters."""
    i = 0
    while i < len(text):
        width = 2 if is_lead(text[i]) else 1
        yield text[i:i + width]
        i += width


def clean(text):
    # Spaces and full-width spaces go; so does a lead byte left last.
    kept = b"".join(c for c in by_characters(text)
                    if c not in (b" ", b"\xa1\xa1") and not (len(c) == 1 and is_lead(c[0])))
    # Then CR LF pairs, again only where a character begins.
    out, i = b"", 0
    while i < len(kept):
        if kept[i:i + 2] == b"\r\n":
            i += 2
            continue
        width = 2 if is_lead(kept[i]) else 1
        out += kept[i:i + width]
        i += width
    return out


def lenient_decode(text):
    text = clean(text)
    groups = (len(text) + 3) // 4
    v = [0] * 5
    result = bytearray()
    stop = 5
    for g in range(groups):
        stop = 5
        for p in range(1, 5):
            at = 4 * g + p - 1
            if at >= len(text):
                v[p] = 0
            elif text[at] in ALPHABET:
                v[p] = ALPHABET.index(text[at])
            else:
                v[p] = text[at]
                stop = p
                break
        result += bytes([(v[1] * 4 | v[2] // 16) & 255, (v[2] * 16 | v[3] // 4) & 255,
                         (v[3] * 64 | v[4]) & 255])
    if groups and stop < 5:
        del result[max(0, len(result) - (5 - stop)):]
    return bytes(result)


def random_text(rng, length, low=1):
    return bytes(rng.randint(low, 255) for _ in range(length))


def malformed_base64(rng):
    """Base64 with anything mixed in: stray bytes, '=', GBK, spaces, breaks."""
    pieces = [lambda: bytes([rng.choice(ALPHABET)])] * 12 + [
        lambda: b"=", lambda: b" ", lambda: b"\r", lambda: b"\n", lambda: b"\r\n", lambda: b"\t",
        lambda: b"\xa1\xa1", lambda: b"\xa1", lambda: b"\x80", lambda: bytes([rng.randint(128, 255)]),
        lambda: bytes([rng.randint(1, 127)]),
    ]
    text = b"".join(rng.choice(pieces)() for _ in range(rng.randint(0, 40)))
    if rng.random() < 0.3:  # a well-formed encoding with fillers put into it
        encoded = base64.b64encode(random_text(rng, rng.randint(0, 30), 0))
        text = b"".join(bytes([c]) + (rng.choice([b" ", b"\r\n", b"\xa1\xa1"]) if rng.random() < 0.2 else b"")
                        for c in encoded) + text[:rng.randint(0, 3)]
    return text.replace(b"\0", b"")


def hex_arg(data):
    return data.hex() or "."


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--runner")
    arguments.add_argument("--exports-only", action="store_true")
    arguments.add_argument("--seed", type=int, default=4648)
    arguments.add_argument("driver")
    options = arguments.parse_args()
    rng = random.Random(options.seed)
    keys = [b"", b"key", b"\xc3\xdc\xd4\xbf"] + [random_text(rng, rng.randint(1, 20)) for _ in range(5)]
    requests, expected = [], []

    def ask(operation, answer, a, b=b""):
        if options.exports_only and operation not in ("encrypt", "export-decrypt"):
            return
        requests.append(f"{operation} {hex_arg(a)} {hex_arg(b)}")
        expected.append((operation, a, b, answer))

    for _ in range(3000):
        text = malformed_base64(rng)
        ask("decode", lenient_decode(text).hex(), text)
    for length in list(range(0, 70)) + [1000, 4097]:
        data = random_text(rng, length, 0)
        ask("encode", base64.b64encode(data).hex(), data)
        ask("md5", hashlib.md5(data).hexdigest().encode().hex(), data)
        ask("unpad", oracle.unpad(data).hex(), data)
    # The text cipher, grouped by key so that openssl runs once per key and direction.
    for key in keys:
        k = oracle.derived_key(key)
        texts = [random_text(rng, rng.randint(0, 40)) for _ in range(30)]
        enciphered = oracle.des_ecb(b"".join(oracle.pad(t) for t in texts), k)
        at = 0
        for t in texts:
            size = len(oracle.pad(t))
            ask("encrypt", base64.b64encode(enciphered[at:at + size]).hex(), t, key)
            at += size
        # Malformed cipher texts: whatever DES gives, unpadded, cut at a zero.
        cipher_texts = [malformed_base64(rng) for _ in range(60)]
        cipher_texts += [base64.b64encode(enciphered[:8 * rng.randint(1, 6)]) for _ in range(10)]
        blocks = [lenient_decode(c) for c in cipher_texts]
        blocks = [b[:len(b) // 8 * 8] for b in blocks]
        deciphered = oracle.des_ecb(b"".join(blocks), k, decipher=True)
        at = 0
        for c, b in zip(cipher_texts, blocks):
            plain = oracle.cut_at_zero(oracle.unpad(deciphered[at:at + len(b)]))
            at += len(b)
            ask("decrypt", plain.hex(), c, key)
            ask("export-decrypt", plain.hex() or "-", c, key)

    with tempfile.TemporaryDirectory() as work:
        requests_path = os.path.join(work, "requests.txt")
        answers_path = os.path.join(work, "answers.txt")
        with open(requests_path, "w", encoding="ascii", newline="\n") as f:
            f.write("\n".join(requests) + "\n")
        command = ([options.runner] if options.runner else []) + [options.driver, requests_path, answers_path]
        status = subprocess.run(command, stdin=subprocess.DEVNULL).returncode
        if status != 0:
            print(f"the driver failed with status {status}")
            return 1
        with open(answers_path, encoding="ascii") as f:
            answers = f.read().splitlines()
    if len(answers) != len(requests):
        print(f"the driver answered {len(answers)} of {len(requests)} requests")
        return 1
    failures = 0
    for (operation, a, b, want), got in zip(expected, answers):
        if got != want:
            failures += 1
            if failures <= 20:
                print(f"{operation} {a!r} key {b!r}: got {got}, want {want}")
    counts = {}
    for operation, *_ in expected:
        counts[operation] = counts.get(operation, 0) + 1
    print(f"{len(requests) - failures} of {len(requests)} agree: {counts}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
