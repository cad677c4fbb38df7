"""Loading libkestu-cipher and declaring its C functions for ctypes."""
import ctypes
import os
import sys

# The file the C API's major version 2 lives in.
if sys.platform == "win32":
    LIBRARY_NAME = "kestu-cipher.dll"
else:
    LIBRARY_NAME = "libkestu-cipher.so.2"
ENVIRONMENT_VARIABLE = "KESTU_CIPHER_LIBRARY"
SUPPORTED_MAJOR = "2"


class Detail(ctypes.Structure):
    _fields_ = [("input", ctypes.c_int), ("offset", ctypes.c_size_t)]


class Span(ctypes.Structure):
    _fields_ = [("data", ctypes.c_char_p), ("length", ctypes.c_size_t)]


class Result(ctypes.Structure):
    _fields_ = [("status", ctypes.c_int), ("offset", ctypes.c_size_t), ("length", ctypes.c_size_t),
                ("detail", Detail)]


def _candidates():
    """Where the library is looked for, in order: (path or name, how it was found)."""
    given = os.environ.get(ENVIRONMENT_VARIABLE)
    if given:
        # Named explicitly: nothing else is tried.
        return [(given, "$" + ENVIRONMENT_VARIABLE)]
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), LIBRARY_NAME)
    found = []
    if os.path.exists(beside):
        found.append((beside, "beside the package"))
    found.append((LIBRARY_NAME, "the system loader"))
    return found


def _load():
    failures = []
    for where, how in _candidates():
        try:
            return ctypes.CDLL(where), where
        except OSError as error:
            failures.append("%s (%s): %s" % (where, how, error))
    raise ImportError("kestu_cipher cannot load the kestu-cipher library; tried " + "; ".join(failures) +
                      ". Install it (cmake --install) where the system loader finds it, put " + LIBRARY_NAME +
                      " beside the package, or name it in $" + ENVIRONMENT_VARIABLE + ".")


def _declare(library):
    size_t, size_p, detail_p = ctypes.c_size_t, ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(Detail)
    handle = ctypes.c_void_p
    text, out = ctypes.c_char_p, ctypes.c_char_p
    status, form, encoding, flags = ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_uint
    prototypes = {
        "kestu_cipher_version": (ctypes.c_char_p, []),
        "kestu_cipher_status_text": (ctypes.c_char_p, [status]),
        "kestu_cipher_key_new": (status, [encoding, text, size_t, ctypes.POINTER(handle), detail_p]),
        "kestu_cipher_key_free": (None, [handle]),
        "kestu_cipher_key_encrypt": (status, [handle, form, flags, text, size_t, out, size_t, size_p, detail_p]),
        "kestu_cipher_key_decrypt": (status, [handle, form, flags, text, size_t, out, size_t, size_p, detail_p]),
        "kestu_cipher_key_encrypt_batch": (status, [handle, form, flags, ctypes.POINTER(Span), size_t, out, size_t,
                                                    size_p, ctypes.POINTER(Result)]),
        "kestu_cipher_key_decrypt_batch": (status, [handle, form, flags, ctypes.POINTER(Span), size_t, out, size_t,
                                                    size_p, ctypes.POINTER(Result)]),
        "kestu_cipher_encrypt_bound": (size_t, [form, encoding, size_t]),
        "kestu_cipher_decrypt_bound": (size_t, [form, encoding, size_t]),
    }
    for name, (result, arguments) in prototypes.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments
    return library


library, library_path = _load()
_declare(library)
version = library.kestu_cipher_version().decode("ascii")
if version.split(".")[0] != SUPPORTED_MAJOR:
    raise ImportError("kestu_cipher needs version %s.x of the kestu-cipher library; %s is %s"
                      % (SUPPORTED_MAJOR, library_path, version))
