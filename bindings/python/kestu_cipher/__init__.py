"""The Kestu plugin's text cipher for Python, byte for byte as the plugin
produces and reads it.

    >>> import kestu_cipher
    >>> kestu_cipher.encrypt("hello", "secret")
    'kWVt680pydfvMa8QdDmJ9g%3D%3D'
    >>> kestu_cipher.decrypt("kWVt680pydfvMa8QdDmJ9g%3D%3D", "secret")
    'hello'
    >>> kestu_cipher.encrypt("hello", "secret", escape=False)    # for a script's Decryption
    'kWVt680pydfvMa8QdDmJ9g=='

Forms: "command" (default) is what the script commands Encryption(a,b) and
Decryption(a,b) give and take; "raw" what the exported functions DES标准加密
and DES标准解密 give (the text's GBK bytes, plain Base64).

Texts: a str is Unicode; bytes are the GBK bytes a script holds. The text
and the key are both str or both bytes, and the result has their type.
Either way the cipher works on the GBK bytes, so a str key gives the same
cipher text as its GBK bytes.

Decryption gives the text exactly as it was enciphered; trim=True drops the
spaces at both ends as a script's Decryption does. It is strict unless
lenient=True. Failures raise KestuCipherError, which carries the library's
status, the input that failed (the text or the key) and the offset in it.

The library's calls run without the interpreter lock: one Key serves any
number of threads at once.
"""
from typing import Literal

from ._errors import Input, KestuCipherError, Status
from ._native import Key, __version__, decrypt, encrypt, library_version

__all__ = ["encrypt", "decrypt", "Key", "KestuCipherError", "Status", "Input", "Form", "library_version"]

Form = Literal["command", "raw"]
