"""The tree's shared vectors, made by the plugin itself: both forms, both
directions, as str and as GBK bytes, one text at a time and in batches; and
the plugin's own readings of cipher texts no Encryption made (wrong keys,
damaged texts), which lenient and trimmed decryption gives byte for byte."""
import pytest

import kestu_cipher
from kestu_cipher import Key
from shared_data import cp936_text, shared_vectors, unescaped

ROWS = shared_vectors()
needs_vectors = pytest.mark.skipif(not ROWS, reason="the shared vector file is in the source tree only")
DECRYPTION_ROWS = shared_vectors("decryption-vectors.tsv")


def as_kind(row, kind):
    """(text, key, the trimmed text a script's Decryption delivers) of a row, in kind."""
    values = (row["text_gbk"], row["key_gbk"], row["decryption_gbk"])
    return values if kind is bytes else tuple(cp936_text(value) for value in values)


def cipher(value, kind):
    return value if kind is str else value.encode("ascii")


@needs_vectors
@pytest.mark.parametrize("kind", [str, bytes])
def test_every_vector_one_text_at_a_time(kind):
    for row in ROWS:
        text, key, trimmed = as_kind(row, kind)
        command, plain, raw = (cipher(value, kind) for value in (row["command"], unescaped(row["command"]),
                                                                    row["raw"]))
        assert kestu_cipher.encrypt(text, key) == command, row["name"]
        assert kestu_cipher.encrypt(text, key, escape=False) == plain, row["name"]
        assert kestu_cipher.encrypt(text, key, form="raw") == raw, row["name"]
        for cipher_text in (command, plain):
            assert kestu_cipher.decrypt(cipher_text, key) == text, row["name"]
            assert kestu_cipher.decrypt(cipher_text, key, trim=True) == trimmed, row["name"]
        assert kestu_cipher.decrypt(raw, key, form="raw") == text, row["name"]


@needs_vectors
@pytest.mark.parametrize("kind", [str, bytes])
def test_every_vector_in_batches_a_key_at_a_time(kind):
    by_key = {}
    for row in ROWS:
        by_key.setdefault(row["key_gbk"], []).append(row)
    for rows in by_key.values():
        texts, keys, trimmed = zip(*(as_kind(row, kind) for row in rows))
        commands = [cipher(row["command"], kind) for row in rows]
        plains = [cipher(unescaped(row["command"]), kind) for row in rows]
        raws = [cipher(row["raw"], kind) for row in rows]
        with Key(keys[0]) as key:
            assert key.encrypt_batch(texts) == commands
            assert key.encrypt_batch(texts, escape=False) == plains
            assert key.encrypt_batch(texts, form="raw") == raws
            assert key.decrypt_batch(commands) == list(texts)
            assert key.decrypt_batch(plains, trim=True) == list(trimmed)
            assert key.decrypt_batch(raws, form="raw") == list(texts)


@pytest.mark.skipif(not DECRYPTION_ROWS, reason="the decryption vector file is in the source tree only")
def test_lenient_readings_are_what_the_plugin_gives():
    for row in DECRYPTION_ROWS:
        cipher_text, key = row["cipher_gbk"], row["key_gbk"]
        assert kestu_cipher.decrypt(cipher_text, key, lenient=True, trim=True) == row["decryption_gbk"], row["name"]
        assert kestu_cipher.decrypt(cipher_text, key, form="raw", lenient=True) == row["raw_gbk"], row["name"]
