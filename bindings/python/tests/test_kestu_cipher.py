"""The Python package over the built library: both forms and both text
types, the flags, the errors with their input and offset, key contexts and
batches, threads, and where the library is loaded from.

Run with the library named in $KESTU_CIPHER_LIBRARY (or installed) and the
package importable, as the build's kestu-cipher-python-test does."""
import os
import shutil
import subprocess
import sys
import threading
import tomllib

import pytest

import kestu_cipher
from kestu_cipher import Input, KestuCipherError, Key, Status
from kestu_cipher._native import LIBRARY_NAME

PACKAGE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# (text, key, command form, command form unescaped, raw form): what the
# plugin's commands and exports give for them.
VECTORS = [
    ("hello", "secret", "kWVt680pydfvMa8QdDmJ9g%3D%3D", "kWVt680pydfvMa8QdDmJ9g==", None),
    ("你好，世界", "密钥", "fLboFLvgi5ej2VxYdiH4qQLoPJZHuxgm", "fLboFLvgi5ej2VxYdiH4qQLoPJZHuxgm",
     "Mfk8rcut39xyFaykpcFeig=="),
]


def shared_vectors():
    """The rows of the tree's shared vector file (tests/data/vectors.tsv, or
    $KESTU_CIPHER_VECTORS); none outside the tree."""
    tree = os.path.join(PACKAGE_ROOT, "..", "..")
    path = os.environ.get("KESTU_CIPHER_VECTORS", os.path.join(tree, "tests", "data", "vectors.tsv"))
    if "KESTU_CIPHER_VECTORS" not in os.environ and not os.path.exists(path):
        return []
    sys.path.insert(0, os.path.join(tree, "tests", "support"))
    from vector_file import read_vectors

    rows = read_vectors(path)
    assert rows, "no vectors in " + path
    return rows


SHARED = shared_vectors()


@pytest.mark.skipif(not SHARED, reason="the shared vector file is in the source tree only")
def test_every_shared_vector_both_forms_both_ways():
    keys = {}
    for row in SHARED:
        text, key = row["text_gbk"], row["key_gbk"]
        command, raw = row["command"].encode(), row["raw"].encode()
        unescaped = command.replace(b"%2B", b"+").replace(b"%2F", b"/").replace(b"%3D", b"=")
        assert kestu_cipher.encrypt(text, key) == command, row["name"]
        assert kestu_cipher.encrypt(text, key, escape=False) == unescaped, row["name"]
        assert kestu_cipher.encrypt(text, key, form="raw") == raw, row["name"]
        for cipher_text in (command, unescaped):
            assert kestu_cipher.decrypt(cipher_text, key) == text, row["name"]
        assert kestu_cipher.decrypt(raw, key, form="raw") == text, row["name"]
        keys.setdefault(key, []).append(row)
    # The same rows through key objects and batches, a key at a time.
    for key, rows in keys.items():
        with Key(key) as context:
            assert context.encrypt_batch([r["text_gbk"] for r in rows]) == [r["command"].encode() for r in rows]
            assert context.decrypt_batch([r["raw"].encode() for r in rows], form="raw") == \
                [r["text_gbk"] for r in rows]


@pytest.mark.parametrize("text, key, command, unescaped, raw", VECTORS)
def test_known_cipher_texts_both_ways_as_str_and_as_gbk_bytes(text, key, command, unescaped, raw):
    assert kestu_cipher.encrypt(text, key) == command
    assert kestu_cipher.encrypt(text, key, escape=False) == unescaped
    for cipher_text in (command, unescaped):
        assert kestu_cipher.decrypt(cipher_text, key) == text
    gbk_text, gbk_key = text.encode("gbk"), key.encode("gbk")
    assert kestu_cipher.encrypt(gbk_text, gbk_key) == command.encode()
    assert kestu_cipher.decrypt(unescaped.encode(), gbk_key) == gbk_text
    if raw is not None:
        assert kestu_cipher.encrypt(text, key, form="raw") == raw
        assert kestu_cipher.encrypt(text, key, form="raw", escape=False) == raw
        assert kestu_cipher.decrypt(raw, key, form="raw") == text
        assert kestu_cipher.decrypt(raw.encode(), gbk_key, form="raw") == gbk_text


SHAPES = {"empty": "", "spaces": " 两端的空格 ", "7 bytes": "x" * 7, "8 bytes": "x" * 8,
          "long": "混合 mixed ★" * 500, "pinyin": "ā é ǐ ò ǖ"}


@pytest.mark.parametrize("text", SHAPES.values(), ids=SHAPES.keys())
def test_round_trips_of_every_shape(text):
    with Key("钥匙") as key:
        assert key.decrypt(key.encrypt(text)) == text
        assert key.decrypt(key.encrypt(text, escape=False)) == text
        assert key.decrypt(key.encrypt(text, form="raw"), form="raw") == text


# (call, status, input, offset): offsets count characters for str and bytes for bytes.
ERRORS = [
    (lambda: kestu_cipher.decrypt("kWVt680pydfvMa8QdDmJ9g%3D%3D", "wrong"), Status.UNDECODABLE, Input.TEXT, None),
    (lambda: kestu_cipher.decrypt("kWVt680pydfv", "secret"), Status.UNDECODABLE, Input.TEXT, 12),
    (lambda: kestu_cipher.decrypt("kWVt680中pydfvMa8QdDmJ9g==", "secret"), Status.NOT_CIPHER_TEXT, Input.TEXT, 7),
    (lambda: kestu_cipher.encrypt("中文😀", "k"), Status.NOT_IN_GBK, Input.TEXT, 2),
    (lambda: kestu_cipher.encrypt("ab", "密钥😀"), Status.NOT_IN_GBK, Input.KEY, 2),
    (lambda: kestu_cipher.encrypt("a\0b", "k"), Status.ZERO_BYTE, Input.TEXT, 1),
    (lambda: kestu_cipher.encrypt("中\ud800", "k"), Status.INVALID_ENCODING, Input.TEXT, 1),
    (lambda: kestu_cipher.encrypt(b"\xd6\xd0\x81", b"k"), Status.INVALID_ENCODING, Input.TEXT, 2),
    (lambda: kestu_cipher.encrypt(b"ab", b"\x81"), Status.INVALID_ENCODING, Input.KEY, 0),
]


@pytest.mark.parametrize("call, status, input, offset", ERRORS)
def test_errors_carry_the_status_the_input_and_the_offset(call, status, input, offset):
    with pytest.raises(KestuCipherError) as raised:
        call()
    error = raised.value
    assert (error.status, error.input) == (status, input)
    if offset is not None:
        assert error.offset == offset
    assert error.index is None
    assert ("the key" if input == Input.KEY else "the text") in str(error)


def test_wrong_key_is_an_error_strictly_and_gives_bytes_leniently():
    cipher_text = kestu_cipher.encrypt(b"server reply", b"right", form="raw")
    with pytest.raises(KestuCipherError) as raised:
        kestu_cipher.decrypt(cipher_text, b"wrong", form="raw")
    assert raised.value.status == Status.UNDECODABLE
    assert str(raised.value).startswith("wrong key or damaged cipher text")
    # Leniently the raw form gives the deciphered GBK bytes whatever they are, as the plugin's export does.
    assert isinstance(kestu_cipher.decrypt(cipher_text, b"wrong", form="raw", lenient=True), bytes)
    # For what encryption gives, strict and lenient agree.
    assert kestu_cipher.decrypt(cipher_text, b"right", form="raw", lenient=True) == b"server reply"


def test_the_types_of_text_and_key_must_agree_and_decide_the_result():
    for text, key in (("a", b"k"), (b"a", "k")):
        with pytest.raises(TypeError):
            kestu_cipher.encrypt(text, key)
        with pytest.raises(TypeError):
            kestu_cipher.decrypt(text, key)
    with pytest.raises(TypeError):
        Key(123)
    with pytest.raises(ValueError):
        kestu_cipher.encrypt("a", "k", form="base64")
    assert type(kestu_cipher.encrypt(b"a", b"k")) is bytes
    assert type(kestu_cipher.decrypt(kestu_cipher.encrypt("a", "k"), "k")) is str


def test_a_closed_key_refuses_calls():
    key = Key(b"k")
    assert key.encoding == "gbk"
    with key:
        key.encrypt(b"a")
    assert "closed" in repr(key)
    with pytest.raises(ValueError):
        key.encrypt(b"a")
    with pytest.raises(ValueError):
        key.decrypt_batch([b"a"])
    key.close()


BATCH = ["", "一", "two", "x" * 8, "长文本" * 300, " spaced "]


@pytest.mark.parametrize("form", ["command", "raw"])
@pytest.mark.parametrize("escape", [True, False])
def test_batches_give_what_the_single_calls_give(form, escape):
    with Key("批量") as key:
        singles = [key.encrypt(text, form=form, escape=escape) for text in BATCH]
        assert key.encrypt_batch(BATCH, form=form, escape=escape) == singles
        assert key.decrypt_batch(singles, form=form) == [key.decrypt(c, form=form) for c in singles]
        assert key.decrypt_batch(iter(singles), form=form, lenient=True) == key.decrypt_batch(singles, form=form)
        assert key.encrypt_batch([]) == []
    with Key(b"\xc5\xfa") as gbk_key:
        texts = [text.encode("gbk") for text in BATCH]
        assert gbk_key.decrypt_batch(gbk_key.encrypt_batch(texts, form=form), form=form) == \
            [gbk_key.decrypt(gbk_key.encrypt(t, form=form), form=form) for t in texts]


def test_a_failing_text_of_a_batch_raises_with_its_index():
    with Key("k") as key:
        good = key.encrypt("fine")
        with pytest.raises(KestuCipherError) as raised:
            key.decrypt_batch([good, good, "broken!", "also broken"])
        # "!" is outside Base64.
        assert (raised.value.index, raised.value.status, raised.value.input) == (2, Status.UNDECODABLE, Input.TEXT)
        assert raised.value.offset == 6
        assert str(raised.value).startswith("text 2: ")
        with pytest.raises(TypeError):
            key.encrypt_batch(["a", b"b"])


def test_one_key_from_many_threads_at_once():
    texts = ["线程 %d 的文本 %s." % (n, "x" * n) for n in range(40)]
    with Key("共享") as key:
        expected = [key.encrypt(text) for text in texts]
        failures = []

        def work():
            for _ in range(25):
                if key.encrypt_batch(texts) != expected or [key.decrypt(c) for c in expected] != texts:
                    failures.append(threading.current_thread().name)

        threads = [threading.Thread(target=work) for _ in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    assert failures == []


def test_versions_agree():
    with open(os.path.join(PACKAGE_ROOT, "pyproject.toml"), "rb") as f:
        project = tomllib.load(f)["project"]
    assert kestu_cipher.__version__ == project["version"] == kestu_cipher.library_version


def run_python(code, env, cwd):
    return subprocess.run([sys.executable, "-c", code], env=env, cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)


def test_the_library_is_found_beside_the_package_or_named_by_the_environment(tmp_path):
    library = os.path.realpath(kestu_cipher.library_path)
    copy = tmp_path / "kestu_cipher"
    shutil.copytree(os.path.join(PACKAGE_ROOT, "kestu_cipher"), copy,
                    ignore=shutil.ignore_patterns("__pycache__", "*.so*", "*.dll"))
    env = {k: v for k, v in os.environ.items() if k not in ("KESTU_CIPHER_LIBRARY", "LD_LIBRARY_PATH", "PYTHONPATH")}
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    show = "import kestu_cipher; print(kestu_cipher.library_path, kestu_cipher.encrypt('hello', 'secret'))"

    # Without a library beside the package or named: the system loader's, or an ImportError saying what was tried.
    # (Asked in a fresh process: this one has the library loaded, which the loader would answer with.)
    on_the_system = run_python("import ctypes; ctypes.CDLL(%r)" % LIBRARY_NAME, env, tmp_path).returncode == 0
    fallback = run_python(show, env, tmp_path)
    if on_the_system:
        assert fallback.stdout.startswith(LIBRARY_NAME + " "), fallback.stderr
    else:
        assert fallback.returncode != 0
        assert "ImportError" in fallback.stderr and "KESTU_CIPHER_LIBRARY" in fallback.stderr

    # Named by the environment variable, and nothing else tried when it is wrong.
    named = run_python(show, dict(env, KESTU_CIPHER_LIBRARY=library), tmp_path)
    assert named.stdout == "%s kWVt680pydfvMa8QdDmJ9g%%3D%%3D\n" % library, named.stderr
    wrong = run_python(show, dict(env, KESTU_CIPHER_LIBRARY=str(tmp_path / "none.so")), tmp_path)
    assert wrong.returncode != 0 and "none.so" in wrong.stderr

    # Beside the package.
    shutil.copy(library, copy / LIBRARY_NAME)
    beside = run_python(show, env, tmp_path)
    assert beside.stdout == "%s kWVt680pydfvMa8QdDmJ9g%%3D%%3D\n" % (copy / LIBRARY_NAME), beside.stderr
