"""The package's surface: the errors with their status, input, offset and
index; the kinds of texts and batches; key objects and their closing; the
versions and the installed metadata."""
import importlib.metadata
import pickle

import pytest

import kestu_cipher
from kestu_cipher import Input, KestuCipherError, Key, Status

# (call, status, input, offset): offsets count characters for str and bytes
# for bytes (error.unit says which).
ERRORS = [
    (lambda: kestu_cipher.decrypt("kWVt680pydfv", "secret"), Status.UNDECODABLE, Input.TEXT, 12),
    (lambda: kestu_cipher.decrypt("kWVt680中pydfvMa8QdDmJ9g==", "secret"), Status.NOT_CIPHER_TEXT, Input.TEXT, 7),
    (lambda: kestu_cipher.decrypt("中文kWVt680pydfvMa8QdDmJ9g==", "secret"), Status.NOT_CIPHER_TEXT, Input.TEXT, 0),
    (lambda: kestu_cipher.decrypt(b"kWVt\xd6\xd0680", b"secret"), Status.NOT_CIPHER_TEXT, Input.TEXT, 4),
    (lambda: kestu_cipher.encrypt("a\0b", "k"), Status.ZERO_BYTE, Input.TEXT, 1),
    (lambda: kestu_cipher.encrypt("a", "钥\0"), Status.ZERO_BYTE, Input.KEY, 1),
    (lambda: kestu_cipher.encrypt("中\ud800", "k"), Status.INVALID_ENCODING, Input.TEXT, 1),
    (lambda: kestu_cipher.encrypt(b"\xd6\xd0\x81", b"k"), Status.INVALID_ENCODING, Input.TEXT, 2),
    (lambda: kestu_cipher.encrypt(b"ab", b"\x81"), Status.INVALID_ENCODING, Input.KEY, 0),
    (lambda: Key("钥\ud800"), Status.INVALID_ENCODING, Input.KEY, 1),
    (lambda: Key(b"k").decrypt(b"kWVt680pydfv", lenient=False), Status.UNDECODABLE, Input.TEXT, 12),
]


@pytest.mark.parametrize("call, status, input, offset", ERRORS)
def test_errors_carry_the_status_the_input_and_the_offset(call, status, input, offset):
    with pytest.raises(KestuCipherError) as raised:
        call()
    error = raised.value
    assert (error.status, error.input, error.offset, error.index) == (status, input, offset, None)
    assert str(error).endswith("(the %s, at %s %d)" % ("key" if input == Input.KEY else "text", error.unit, offset))


# Damaged cipher texts, read strictly and leniently, as str and as bytes.
DAMAGED = ["kWVt680pydfv", "kWVt680pydfvMa8QdDmJ9g", "!!!!", "kWVt680pydfvMa8QdDmJ9g%3D%3", "fLboFLvgi5fYqdTxjHwrsA==",
           "T+UtC44VzaE=", "SxlnzZS1k1U=", "kWVt6é0pydfvMa8QdDmJ9g=="]


def test_every_offset_is_in_its_input_or_none():
    refused = 0
    for text in DAMAGED:
        for value, key in ((text, "k"), (text.encode("utf-8"), b"k")):
            for form in ("command", "raw"):
                for lenient in (False, True):
                    try:
                        kestu_cipher.decrypt(value, key, form=form, lenient=lenient)
                    except KestuCipherError as error:
                        refused += 1
                        assert error.offset is None or 0 <= error.offset <= len(value), (value, form, lenient)
                        assert error.input == Input.TEXT
    assert refused > len(DAMAGED) * 4


def test_errors_survive_pickling():
    with pytest.raises(KestuCipherError) as raised:
        Key("secret").decrypt_batch(["kWVt680pydfvMa8QdDmJ9g==", "broken!"])
    copy = pickle.loads(pickle.dumps(raised.value))
    assert (copy.status, copy.input, copy.offset, copy.index, str(copy)) == \
        (Status.UNDECODABLE, Input.TEXT, 6, 1, str(raised.value))


def test_the_kinds_of_text_and_key_agree_and_decide_the_result():
    for text, key in (("a", b"k"), (b"a", "k")):
        for call in (kestu_cipher.encrypt, kestu_cipher.decrypt, lambda t, k: Key(k).encrypt(t)):
            with pytest.raises(TypeError):
                call(text, key)
    for wrong in (123, None, bytearray(b"k")):
        with pytest.raises(TypeError):
            Key(wrong)
        with pytest.raises(TypeError):
            kestu_cipher.encrypt(wrong, "k")
    with pytest.raises(ValueError):
        kestu_cipher.encrypt("a", "k", form="base64")
    with pytest.raises(TypeError):
        kestu_cipher.encrypt("a", "k", "raw")  # the options are keywords
    assert type(kestu_cipher.encrypt(b"a", b"k")) is bytes
    assert type(kestu_cipher.decrypt(kestu_cipher.encrypt("a", "k"), "k")) is str


@pytest.mark.parametrize("key, batch", [("k", "two texts"), (b"k", b"two texts"), ("k", 7), ("k", ["a", b"b"]),
                                        (b"k", [b"a", "b"]), ("k", [None])])
def test_a_batch_is_an_iterable_of_texts_of_the_keys_kind(key, batch):
    with Key(key) as context:
        for call in (context.encrypt_batch, context.decrypt_batch):
            with pytest.raises(TypeError):
                call(batch)


BATCH = ["", "一", "two", "x" * 8, "长文本" * 300, " spaced "]


@pytest.mark.parametrize("form", ["command", "raw"])
@pytest.mark.parametrize("escape", [True, False])
def test_batches_give_what_the_single_calls_give(form, escape):
    with Key("批量") as key:
        singles = [key.encrypt(text, form=form, escape=escape) for text in BATCH]
        assert key.encrypt_batch(BATCH, form=form, escape=escape) == singles
        assert key.decrypt_batch(singles, form=form) == [key.decrypt(c, form=form) for c in singles]
        assert key.decrypt_batch(iter(singles), form=form, lenient=True) == BATCH
        assert key.decrypt_batch(tuple(singles), form=form) == BATCH
        assert key.encrypt_batch([]) == []
    with Key(b"\xc5\xfa") as gbk_key:
        texts = [text.encode("gbk") for text in BATCH]
        assert gbk_key.decrypt_batch(gbk_key.encrypt_batch(texts, form=form), form=form) == texts


def test_long_batches_run_in_pieces_and_keep_every_index():
    # More texts than the extension hands the library at once.
    texts = ["第 %d 条 %s" % (n, "x" * (n % 50)) for n in range(10000)]
    with Key("长批量") as key:
        cipher_texts = key.encrypt_batch(texts)
        assert cipher_texts[::997] == [key.encrypt(text) for text in texts[::997]]
        assert key.decrypt_batch(cipher_texts) == texts
        cipher_texts[9001] = "broken!"
        with pytest.raises(KestuCipherError) as raised:
            key.decrypt_batch(cipher_texts)
        assert (raised.value.index, raised.value.offset) == (9001, 6)
        assert str(raised.value).startswith("text 9001: ")


def test_a_failing_text_of_a_batch_raises_with_its_index():
    with Key("k") as key:
        good = key.encrypt("fine")
        with pytest.raises(KestuCipherError) as raised:
            key.decrypt_batch([good, good, "broken!", "also broken"])
        # "!" is outside Base64.
        assert (raised.value.index, raised.value.status, raised.value.input) == (2, Status.UNDECODABLE, Input.TEXT)
        assert raised.value.offset == 6


def test_a_closed_key_refuses_calls():
    key = Key(b"k")
    assert key.encoding == "gbk" and Key("k").encoding == "utf-8"
    with key:
        key.encrypt(b"a")
    assert "closed" in repr(key)
    for call in (lambda: key.encrypt(b"a"), lambda: key.decrypt(b"a"), lambda: key.encrypt_batch([b"a"]),
                 lambda: key.decrypt_batch([b"a"])):
        with pytest.raises(ValueError):
            call()
    key.close()


def test_versions_and_metadata_agree():
    assert kestu_cipher.__version__ == kestu_cipher.library_version == importlib.metadata.version("kestu-cipher")
    assert importlib.metadata.metadata("kestu-cipher")["License"] == "MIT"
