"""The Kestu plugin's text cipher for Python, byte for byte as the plugin
produces and reads it, over the kestu-cipher shared library.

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

Texts: a str is Unicode (passed to the library as UTF-8); bytes are the GBK
bytes a script holds. The text and the key are both str or both bytes, and
the result has their type. Either way the cipher works on the GBK bytes, so a
str key gives the same cipher text as its GBK bytes.

Failures raise KestuCipherError, which carries the library's status, the
input that failed (the text or the key) and the offset in it.
"""
import ctypes
import enum
from typing import AnyStr, Generic, Iterable, List, Literal, Optional

from . import _native

__all__ = ["encrypt", "decrypt", "Key", "KestuCipherError", "Status", "Input", "Form",
           "library_path", "library_version"]

__version__ = "2.0.0"
# The library in use: where it was loaded from and its version text.
library_path: str = _native.library_path
library_version: str = _native.version

Form = Literal["command", "raw"]
_FORMS = {"command": 0, "raw": 1}
_UTF8, _GBK = 0, 1
_NO_ESCAPE, _LENIENT = 1, 2


class Status(enum.IntEnum):
    """The library's kestu_cipher_status values."""
    OK = 0
    ARGUMENT = 1
    INVALID_ENCODING = 2
    NOT_IN_GBK = 3
    ZERO_BYTE = 4
    NOT_CIPHER_TEXT = 5
    UNDECODABLE = 6
    OUTPUT_TOO_SMALL = 7
    OUT_OF_MEMORY = 8
    NO_CONVERTER = 9


class Input(enum.IntEnum):
    """Which input a failure is about."""
    NONE = 0
    TEXT = 1
    KEY = 2


class KestuCipherError(Exception):
    """A call the library refused.

    status: the library's Status.
    input:  Input.TEXT (the text or cipher text), Input.KEY, or Input.NONE.
    offset: where in that input the first failing part starts, in the
            input's own units: characters for a str, bytes for bytes.
    index:  for the batch methods, the position of the failing text; else None.
    """

    def __init__(self, status: int, input: int = Input.NONE, offset: int = 0, index: Optional[int] = None,
                 unit: str = "byte") -> None:
        self.status = Status(status)
        self.input = Input(input)
        self.offset = offset
        self.index = index
        message = _native.library.kestu_cipher_status_text(self.status).decode("ascii")
        if self.input != Input.NONE:
            message += " (the %s, at %s %d)" % ("key" if self.input == Input.KEY else "text", unit, offset)
        if index is not None:
            message = "text %d: %s" % (index, message)
        super().__init__(message)


def _characters_before(raw: bytes, offset: int) -> int:
    """The number of UTF-8 characters in raw[:offset]: the bytes that do not continue one."""
    return sum(1 for byte in raw[:offset] if byte & 0xC0 != 0x80)


def _form_number(form: str) -> int:
    try:
        return _FORMS[form]
    except (KeyError, TypeError):
        raise ValueError("form must be 'command' or 'raw', not %r" % (form,)) from None


class Key(Generic[AnyStr]):
    """A key text checked and derived once, for any number of texts.

    Key("密钥") takes and gives str; Key(b"...") takes and gives bytes (GBK).
    The library's calls run without the interpreter lock, and one Key may be
    used from any number of threads at once. close() (or the end of a with
    block) releases it; so does its garbage collection.
    """

    def __init__(self, key: AnyStr) -> None:
        self._handle: Optional[ctypes.c_void_p] = None
        if not isinstance(key, (str, bytes)):
            raise TypeError("the key must be str or bytes, not %s" % type(key).__name__)
        self._bytes = isinstance(key, bytes)
        raw = self._raw(key, "key")
        handle = ctypes.c_void_p()
        detail = _native.Detail()
        status = _native.library.kestu_cipher_key_new(self._encoding(), raw, len(raw), ctypes.byref(handle),
                                                      ctypes.byref(detail))
        if status != Status.OK:
            raise self._error(status, detail, key=raw)
        self._handle = handle

    @property
    def encoding(self) -> str:
        """'utf-8' for a key given as str, 'gbk' for one given as bytes."""
        return "gbk" if self._bytes else "utf-8"

    def encrypt(self, text: AnyStr, *, form: Form = "command", escape: bool = True) -> AnyStr:
        """The cipher text of text. escape=False gives plain Base64 in the
        command form: what a script's Decryption(a,b) reads."""
        raw = self._raw(text, "text")
        number = _form_number(form)
        bound = _native.library.kestu_cipher_encrypt_bound(number, self._encoding(), len(raw))
        return self._one(_native.library.kestu_cipher_key_encrypt, number, 0 if escape else _NO_ESCAPE, raw, bound)

    def decrypt(self, cipher_text: AnyStr, *, form: Form = "command", lenient: bool = False) -> AnyStr:
        """The plain text of cipher_text. Strict unless lenient=True: a text
        that is not a cipher text of the form under this key raises
        KestuCipherError with Status.UNDECODABLE; lenient gives what the
        plugin delivers for it."""
        raw = self._raw(cipher_text, "cipher text")
        number = _form_number(form)
        bound = _native.library.kestu_cipher_decrypt_bound(number, self._encoding(), len(raw))
        return self._one(_native.library.kestu_cipher_key_decrypt, number, _LENIENT if lenient else 0, raw, bound)

    def encrypt_batch(self, texts: Iterable[AnyStr], *, form: Form = "command", escape: bool = True) -> List[AnyStr]:
        """encrypt() of every text, in one call of the library. The first
        failing text raises KestuCipherError with its index."""
        return self._batch(_native.library.kestu_cipher_key_encrypt_batch,
                           _native.library.kestu_cipher_encrypt_bound, texts, "text", form,
                           0 if escape else _NO_ESCAPE)

    def decrypt_batch(self, cipher_texts: Iterable[AnyStr], *, form: Form = "command",
                      lenient: bool = False) -> List[AnyStr]:
        """decrypt() of every cipher text, in one call of the library. The
        first failing text raises KestuCipherError with its index."""
        return self._batch(_native.library.kestu_cipher_key_decrypt_batch,
                           _native.library.kestu_cipher_decrypt_bound, cipher_texts, "cipher text", form,
                           _LENIENT if lenient else 0)

    def close(self) -> None:
        """Releases the key; later calls with it raise ValueError."""
        handle, self._handle = self._handle, None
        if handle is not None:
            _native.library.kestu_cipher_key_free(handle)

    def __enter__(self) -> "Key[AnyStr]":
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", None) is not None:
            self.close()

    def __repr__(self) -> str:
        return "<kestu_cipher.Key %s%s>" % (self.encoding, "" if self._handle is not None else ", closed")

    # The calls, shared by the directions.

    def _encoding(self) -> int:
        return _GBK if self._bytes else _UTF8

    def _live_handle(self) -> ctypes.c_void_p:
        if self._handle is None:
            raise ValueError("the key is closed")
        return self._handle

    def _raw(self, value: AnyStr, what: str) -> bytes:
        """The bytes the library gets: bytes as they are, str as UTF-8."""
        if self._bytes:
            if not isinstance(value, bytes):
                raise TypeError("the key is bytes (GBK), so the %s must be bytes too, not %s"
                                % (what, type(value).__name__))
            return value
        if not isinstance(value, str):
            raise TypeError("the key is str, so the %s must be str too, not %s" % (what, type(value).__name__))
        # A lone surrogate goes on as the bytes it would have, which the
        # library reports as invalid UTF-8 at its place.
        return value.encode("utf-8", "surrogatepass")

    def _result(self, raw: bytes) -> AnyStr:
        return raw if self._bytes else raw.decode("utf-8")  # type: ignore[return-value]

    def _error(self, status: int, detail: _native.Detail, text: bytes = b"", key: bytes = b"",
               index: Optional[int] = None) -> KestuCipherError:
        offset = detail.offset
        if not self._bytes and detail.input != Input.NONE:
            offset = _characters_before(key if detail.input == Input.KEY else text, offset)
        return KestuCipherError(status, detail.input, offset, index, "byte" if self._bytes else "character")

    def _one(self, function, form: int, flags: int, raw: bytes, bound: int) -> AnyStr:
        handle = self._live_handle()
        out = ctypes.create_string_buffer(max(bound, 1))
        length = ctypes.c_size_t()
        detail = _native.Detail()
        status = function(handle, form, flags, raw, len(raw), out, len(out), ctypes.byref(length),
                          ctypes.byref(detail))
        if status != Status.OK:
            raise self._error(status, detail, text=raw)
        return self._result(ctypes.string_at(out, length.value))

    def _batch(self, function, bound, values: Iterable[AnyStr], what: str, form: str, flags: int) -> List[AnyStr]:
        handle = self._live_handle()
        number = _form_number(form)
        raws = [self._raw(value, what) for value in values]
        if not raws:
            return []
        spans = (_native.Span * len(raws))(*[_native.Span(raw, len(raw)) for raw in raws])
        capacity = sum(bound(number, self._encoding(), len(raw)) for raw in raws)
        out = ctypes.create_string_buffer(max(capacity, 1))
        results = (_native.Result * len(raws))()
        length = ctypes.c_size_t()
        status = function(handle, number, flags, spans, len(raws), out, len(out), ctypes.byref(length), results)
        if status != Status.OK:
            raise KestuCipherError(status)
        data = ctypes.string_at(out, length.value)
        values_out = []
        for index, result in enumerate(results):
            if result.status != Status.OK:
                raise self._error(result.status, result.detail, text=raws[index], index=index)
            values_out.append(self._result(data[result.offset:result.offset + result.length]))
        return values_out


def encrypt(text: AnyStr, key: AnyStr, *, form: Form = "command", escape: bool = True) -> AnyStr:
    """The cipher text of text under key (see Key.encrypt)."""
    with Key(key) as context:
        return context.encrypt(text, form=form, escape=escape)


def decrypt(cipher_text: AnyStr, key: AnyStr, *, form: Form = "command", lenient: bool = False) -> AnyStr:
    """The plain text of cipher_text under key (see Key.decrypt)."""
    with Key(key) as context:
        return context.decrypt(cipher_text, form=form, lenient=lenient)
