"""How decryption reads: the exact text by default, trim=True as a script's
Decryption, strict refusing every text this library's encryption never
gives (wrong keys included), lenient as the plugin delivers; and the texts
that GBK cannot hold refused on the way in."""
import random

import pytest

import kestu_cipher
from kestu_cipher import Input, KestuCipherError, Key, Status
from shared_data import in_kind

KINDS = [str, bytes]

# Cases the library built from this tree does not meet yet (its strict
# checks, its lenient reading and its code page 936 tables are being
# rewritten): they must fail now, and fail the run once they pass, when this
# mark is to go.

# (text, what trim=True gives): spaces are ASCII and full-width ones; "€" is
# one character (0x80 in code page 936), never half of a pair.
TRIMMING = [
    ("  x  ", "x"),
    ("\u3000全角\u3000", "全角"),
    (" \u3000 mixed 空格 \u3000 ", "mixed 空格"),
    pytest.param("a€", "a€"),
    pytest.param(" €", "€"),
    pytest.param("€€€", "€€€"),
    pytest.param("€ ", "€"),
    ("", ""),
]


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("text, trimmed", TRIMMING)
def test_the_text_comes_back_exactly_and_trimmed_on_request(kind, text, trimmed):
    text, trimmed, key = in_kind(text, kind), in_kind(trimmed, kind), in_kind("钥匙", kind)
    for escape in (True, False):
        cipher_text = kestu_cipher.encrypt(text, key, escape=escape)
        assert kestu_cipher.decrypt(cipher_text, key) == text
        assert kestu_cipher.decrypt(cipher_text, key, trim=True) == trimmed
        assert kestu_cipher.decrypt(cipher_text, key, lenient=True, trim=True) == trimmed
    raw = kestu_cipher.encrypt(text, key, form="raw")
    assert kestu_cipher.decrypt(raw, key, form="raw") == text
    with Key(key) as context:
        assert context.decrypt_batch([context.encrypt(text)], trim=True) == [trimmed]


def test_the_euro_sign_is_byte_0x80_of_code_page_936():
    gbk = b"\xbc\xdb\xb8\xf1\x80"
    assert kestu_cipher.encrypt("价格€", "key", form="raw").encode() == kestu_cipher.encrypt(gbk, b"key", form="raw")
    assert kestu_cipher.decrypt(kestu_cipher.encrypt(gbk, b"key", form="raw").decode(), "key", form="raw") == "价格€"
    assert kestu_cipher.decrypt(kestu_cipher.encrypt(b"a\x80", b"k"), b"k") == b"a\x80"


def test_trimming_belongs_to_the_command_form():
    raw = kestu_cipher.encrypt(" x ", "k", form="raw")
    for call in (lambda: kestu_cipher.decrypt(raw, "k", form="raw", trim=True),
                 lambda: Key("k").decrypt(raw, form="raw", trim=True),
                 lambda: Key("k").decrypt_batch([raw], form="raw", trim=True)):
        with pytest.raises(KestuCipherError) as raised:
            call()
        assert raised.value.status == Status.ARGUMENT


# Cipher texts under the key "k" that no encryption gives, each made by
# enciphering the bytes named (PKCS #5 padded, DES-ECB, Base64) outside the
# library, which refuses to encrypt them.
NEVER_ENCRYPTED = [
    ("command: a zero byte (mark, 'a', 00, 'b')", "2VahVihLcR0=", "command"),
    ("command: no byte-order mark ('abc')", "E552V18U1AU=", "command"),
    ("command: UTF-8 outside GBK (mark, 'a', U+1F600)", "SBzWjfch/OePA0SBbqQQAA==", "command"),
    ("command: not UTF-8 (mark, 'a', FF)", "T+UtC44VzaE=", "command"),
    ("raw: a zero byte ('a', 00, 'b')", "14IxoRiycOo=", "raw"),
    ("raw: half a GBK character ('a', 81)", "SxlnzZS1k1U=", "raw"),
]


def never_encrypted_cases():
    for name, cipher_text, form in NEVER_ENCRYPTED:
        for kind in KINDS:
            yield pytest.param(kind, cipher_text, form, id="%s-%s" % (name, kind.__name__))


@pytest.mark.parametrize("kind, cipher_text, form", never_encrypted_cases())
def test_strict_decryption_refuses_what_encryption_never_gives(kind, cipher_text, form):
    with pytest.raises(KestuCipherError) as raised:
        kestu_cipher.decrypt(in_kind(cipher_text, kind), in_kind("k", kind), form=form)
    assert (raised.value.status, raised.value.input) == (Status.UNDECODABLE, Input.TEXT)


@pytest.mark.parametrize("kind", KINDS)
def test_strict_decryption_takes_the_empty_text_without_a_mark(kind):
    # The deciphered bytes are empty: nothing to check a mark on.
    assert kestu_cipher.decrypt(in_kind("jwNEgW6kEAA=", kind), in_kind("k", kind)) == in_kind("", kind)


# "订单 1024" under "正确的钥匙", and wrong keys that once passed the padding
# check and gave a text.
SENT = "A7VyD+ECQEa8Xh6JfQkrvA=="
ONCE_ACCEPTED = ["1dab4aafeefc", "d537384bcf65", "b4ad5fdafe38", "7a8bb6fef604"]


def test_wrong_keys_are_refused_in_the_command_form():
    assert kestu_cipher.decrypt(SENT, "正确的钥匙") == "订单 1024"
    rng = random.Random(2024)
    wrong = ONCE_ACCEPTED + ["%012x" % rng.getrandbits(48) for _ in range(3000)]
    accepted = []
    for key in wrong:
        try:
            accepted.append((key, kestu_cipher.decrypt(SENT, key)))
        except KestuCipherError as error:
            assert error.status == Status.UNDECODABLE
    assert accepted == []


def test_lenient_with_trim_is_what_a_scripts_decryption_delivers():
    # The plugin's Decryption of this cipher text under 密码 (a wrong key):
    # UTF-8 it cannot read, "?" where GBK has no character.
    delivered = bytes.fromhex("3f3fa8b03f093f4d3f")
    assert kestu_cipher.decrypt(b"fLboFLvgi5fYqdTxjHwrsA==", "密码".encode("gbk"), lenient=True,
                                trim=True) == delivered


def test_lenient_raw_form_gives_the_deciphered_bytes_of_a_wrong_key():
    cipher_text = kestu_cipher.encrypt(b"server reply", b"right", form="raw")
    with pytest.raises(KestuCipherError) as raised:
        kestu_cipher.decrypt(cipher_text, b"wrong", form="raw")
    assert str(raised.value).startswith("wrong key or damaged cipher text")
    garbage = kestu_cipher.decrypt(cipher_text, b"wrong", form="raw", lenient=True)
    assert isinstance(garbage, bytes) and garbage != b"server reply"
    assert kestu_cipher.decrypt(cipher_text, b"right", form="raw", lenient=True) == b"server reply"


# (text, key, the input refused, its offset in characters): every way in.
NOT_IN_GBK = [
    ("中文😀", "k", Input.TEXT, 2),
    ("ab", "密钥😀", Input.KEY, 2),
    ("Àx", "k", Input.TEXT, 0),
    ("x", "\u00c0", Input.KEY, 0),
]


@pytest.mark.parametrize("text, key, refused, offset", NOT_IN_GBK)
def test_texts_gbk_cannot_hold_are_refused_with_their_offset(text, key, refused, offset):
    calls = [lambda: kestu_cipher.encrypt(text, key), lambda: kestu_cipher.encrypt(text, key, form="raw"),
             lambda: kestu_cipher.encrypt(text, key, escape=False), lambda: Key(key).encrypt(text)]
    if refused == Input.TEXT:
        calls.append(lambda: Key(key).encrypt_batch(["fine", text]))
    for call in calls:
        with pytest.raises(KestuCipherError) as raised:
            call()
        error = raised.value
        assert (error.status, error.input, error.offset) == (Status.NOT_IN_GBK, refused, offset)
        assert error.index in (None, 1)
