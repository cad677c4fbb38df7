"""One Key from many threads at once, and closed while they use it: the
library's key lives until the last call that uses it has returned."""
import threading
import time

import pytest

import kestu_cipher
from kestu_cipher import Key

TEXTS = ["线程 %d 的文本 %s." % (n, "x" * n) for n in range(40)]
# Long enough that its calls run with the interpreter lock released.
LONG = "长文本" * 2000


def run_threads(works):
    """Runs each function on a thread of its own; what they raised."""
    failures = []

    def guarded(work):
        try:
            work()
        except BaseException as error:  # reported by the test, not lost in the thread
            failures.append(repr(error))

    threads = [threading.Thread(target=guarded, args=(work,)) for work in works]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return failures


def test_one_key_from_many_threads_at_once():
    with Key("共享") as key:
        expected = [key.encrypt(text) for text in TEXTS]

        def work():
            for _ in range(25):
                assert key.encrypt_batch(TEXTS) == expected
                assert [key.decrypt(c) for c in expected] == TEXTS
                assert kestu_cipher.decrypt(expected[3], "共享") == TEXTS[3]

        assert run_threads([work] * 8) == []


@pytest.mark.parametrize("closing", ["close", "with"])
def test_a_batch_running_when_its_key_is_closed_finishes_with_the_right_results(closing):
    with Key("钥匙") as reference:
        expected = reference.encrypt_batch(TEXTS * 50)

    def texts_closing(key):
        # Runs inside the batch call, before the library has read a text.
        if closing == "close":
            key.close()
        else:
            with key:
                pass
        yield from TEXTS * 50

    key = Key("钥匙")
    assert key.encrypt_batch(texts_closing(key)) == expected
    assert "closed" in repr(key)
    with pytest.raises(ValueError):
        key.encrypt(TEXTS[0])


def test_closing_a_key_while_threads_hammer_it():
    cipher_texts = Key("锤").encrypt_batch(TEXTS)
    long_cipher = Key("锤").encrypt(LONG)
    for _ in range(30):
        key = Key("锤")
        started = threading.Barrier(7)

        def hammer():
            started.wait()
            with pytest.raises(ValueError, match="closed"):
                while True:
                    assert key.decrypt(cipher_texts[5]) == TEXTS[5]
                    assert key.decrypt(long_cipher) == LONG
                    assert key.encrypt_batch(TEXTS) == cipher_texts
                    assert key.decrypt_batch(cipher_texts) == TEXTS

        def close():
            started.wait()
            time.sleep(0.002)  # calls are running by now
            key.close()

        workers = [hammer] * 6 + [close]
        assert run_threads(workers) == []
