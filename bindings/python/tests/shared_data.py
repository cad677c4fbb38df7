"""What the package's tests share: the tree's vector file, and texts in
code page 936 as a script holds them (Python's gbk codec lacks 0x80, which
code page 936 reads as the euro sign)."""
import os
import sys

TREE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))


def cp936_bytes(text):
    return b"".join(b"\x80" if character == "\u20ac" else character.encode("gbk") for character in text)


def cp936_text(data):
    characters, i = [], 0
    while i < len(data):
        if data[i] == 0x80:
            characters.append("\u20ac")
            i += 1
        elif data[i] > 0x80:
            characters.append(data[i:i + 2].decode("gbk"))
            i += 2
        else:
            characters.append(chr(data[i]))
            i += 1
    return "".join(characters)


def in_kind(text, kind):
    """text (str) as str, or as its code page 936 bytes."""
    return text if kind is str else cp936_bytes(text)


def unescaped(command):
    return command.replace("%2B", "+").replace("%2F", "/").replace("%3D", "=")


def shared_vectors(name="vectors.tsv"):
    """The rows of tests/data/NAME (beside $KESTU_CIPHER_VECTORS when that names
    the vector file); [] when the tests run outside the tree and no file is named."""
    named = os.environ.get("KESTU_CIPHER_VECTORS")
    path = os.path.join(os.path.dirname(named), name) if named else os.path.join(TREE, "tests", "data", name)
    if not named and not os.path.exists(path):
        return []
    sys.path.insert(0, os.path.join(TREE, "tests", "support"))
    from vector_file import read_vectors

    rows = read_vectors(path)
    assert rows, "no vectors in " + path
    return rows
