"""The Python package beside examples/python/kestu_recipe.py (pycryptodome),
in one run: per call on a 70-character command-form text (decrypt and
encrypt, the one-shot functions and a Key), a batch of 100,000 texts beside
a loop over the recipe, and the rate of threads sharing one Key. With
--library-bench (the program
kestu_cipher_call_bench) the library's own time per call from C is shown
too: what the package adds is the difference. Prints a table; run by
bench/python_bench.sh with an interpreter that has the package installed.
  python_bench.py RECIPE [--library-bench PROGRAM] [--calls N] [--batch N]"""
import argparse
import hashlib
import importlib.util
import platform
import subprocess
import threading
import time

import kestu_cipher

KEY = "服务器共享密钥"
FRAME = "机器码:BFEBFBFF000906EA;摘要:%s;卡号:ABCD-1234"
LENGTH = 70
THREADS = (1, 2, 4)


def text_number(n):
    """A 70-character command text; its digest differs with n."""
    digest = hashlib.sha256(b"%d" % n).hexdigest()
    return FRAME % digest[:LENGTH - len(FRAME % "")]


def load_recipe(path):
    spec = importlib.util.spec_from_file_location("kestu_recipe", path)
    recipe = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(recipe)
    return recipe


def per_call(function, argument, calls, repeats=5):
    """The best of `repeats` runs of `calls` calls, in microseconds a call."""
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        for _ in range(calls):
            function(argument)
        best = min(best, time.perf_counter() - start)
    return best / calls * 1e6


def once(function, argument, repeats=3):
    """The best of `repeats` runs, in seconds."""
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        function(argument)
        best = min(best, time.perf_counter() - start)
    return best


def library_figures(program, text, calls):
    """{name: microseconds a call} of the library alone, or {}."""
    if not program:
        return {}
    output = subprocess.run([program, KEY, text, str(calls)], check=True, stdout=subprocess.PIPE,
                            universal_newlines=True).stdout
    return {name: float(value) for name, value in (line.split() for line in output.splitlines())}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("recipe")
    parser.add_argument("--library-bench")
    parser.add_argument("--calls", type=int, default=20000)
    parser.add_argument("--batch", type=int, default=100000)
    args = parser.parse_args()
    recipe = load_recipe(args.recipe)

    text = text_number(0)
    assert len(text) == LENGTH
    cipher_text = recipe.encrypt_command(text, KEY)
    key = kestu_cipher.Key(KEY)
    # Both give the same bytes before either is timed.
    assert kestu_cipher.encrypt(text, KEY) == key.encrypt(text) == cipher_text
    assert kestu_cipher.decrypt(cipher_text, KEY) == key.decrypt(cipher_text) == recipe.decrypt_command(cipher_text, KEY)

    # (row, the package's call, its argument, the recipe's call, the library's figure)
    rows = [
        ("decrypt, one-shot", lambda c: kestu_cipher.decrypt(c, KEY), cipher_text,
         lambda c: recipe.decrypt_command(c, KEY), "decrypt-one-shot"),
        ("encrypt, one-shot", lambda t: kestu_cipher.encrypt(t, KEY), text, lambda t: recipe.encrypt_command(t, KEY),
         "encrypt-one-shot"),
        ("decrypt, Key object", key.decrypt, cipher_text, lambda c: recipe.decrypt_command(c, KEY), "decrypt-key"),
        ("encrypt, Key object", key.encrypt, text, lambda t: recipe.encrypt_command(t, KEY), "encrypt-key"),
    ]
    print("kestu_cipher %s (library %s) beside %s, CPython %s" % (kestu_cipher.__version__,
                                                                  kestu_cipher.library_version, args.recipe,
                                                                  platform.python_version()))
    print("Per call: a %d-character command-form text (UTF-8, key %s), the best of 5 runs of %d calls."
          % (LENGTH, KEY, args.calls))
    library = library_figures(args.library_bench, text, args.calls)
    print("  %-22s %12s %12s %10s  %-28s %s" % ("", "package", "recipe", "ratio", "target: ratio at most 0.33",
                                                "library alone (C)" if library else ""))
    for name, package_call, argument, recipe_call, library_name in rows:
        package_us = per_call(package_call, argument, args.calls)
        recipe_us = per_call(recipe_call, argument, args.calls)
        ratio = package_us / recipe_us
        alone = "%9.2f µs" % library[library_name] if library else ""
        print("  %-22s %9.2f µs %9.2f µs %10.2f  %-28s %s" % (name, package_us, recipe_us, ratio,
                                                              "met" if ratio <= 1 / 3 else "not met", alone))

    texts = [text_number(n) for n in range(args.batch)]
    cipher_texts = key.encrypt_batch(texts)
    assert cipher_texts[:100] == [recipe.encrypt_command(t, KEY) for t in texts[:100]]
    assert key.decrypt_batch(cipher_texts[:100]) == texts[:100]
    batches = [
        ("decrypt_batch", key.decrypt_batch, cipher_texts, lambda cs: [recipe.decrypt_command(c, KEY) for c in cs]),
        ("encrypt_batch", key.encrypt_batch, texts, lambda ts: [recipe.encrypt_command(t, KEY) for t in ts]),
    ]
    print("A batch of %d such texts (each different), the best of 3 runs, beside a loop over the recipe." % args.batch)
    print("  %-22s %12s %12s %10s  %s" % ("", "package", "recipe loop", "speed-up", "target: at least 5x"))
    for name, package_call, argument, recipe_call in batches:
        package_s = once(package_call, argument)
        recipe_s = once(recipe_call, argument)
        speed_up = recipe_s / package_s
        print("  %-22s %9.1f ms %9.1f ms %9.1fx  %s (%.0f ns a text)" % (
            name, package_s * 1e3, recipe_s * 1e3, speed_up, "met" if speed_up >= 5 else "not met",
            package_s / args.batch * 1e9))

    # The library works without the interpreter lock: threads sharing one Key
    # run at once, as far as what each call does with the lock held allows.
    print("Threads sharing the Key, texts a second (the best of 3 runs):")
    print("  %-36s %s" % ("", "".join("%12s" % ("%d thread%s" % (n, "s" if n > 1 else "")) for n in THREADS)))
    one_by_one = [cipher_text] * args.calls
    cases = [("key.decrypt, %d calls a thread" % args.calls, lambda share: [key.decrypt(c) for c in share],
              lambda threads: [one_by_one] * threads),
             ("decrypt_batch, %d texts split" % args.batch, key.decrypt_batch,
              lambda threads: [cipher_texts[i::threads] for i in range(threads)])]
    for name, work, shares_of in cases:
        rates = []
        for threads in THREADS:
            shares = shares_of(threads)
            rates.append(sum(map(len, shares)) / once(lambda _: on_threads(work, shares), None))
        print("  %-36s %s" % (name, "".join("%12.0f" % rate for rate in rates)))


def on_threads(work, shares):
    """work(share) for every share, each on a thread of its own, at once."""
    threads = [threading.Thread(target=work, args=(share,)) for share in shares]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()

if __name__ == "__main__":
    main()
