"""The library's status and input values, and the error the package raises
with them (the extension raises it; it is plain Python so it pickles)."""
import enum
from typing import Optional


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


def _known(kind, value):
    try:
        return kind(value)
    except ValueError:  # a value of a newer library: kept as the number
        return value


class KestuCipherError(Exception):
    """A call the library refused.

    status: the library's Status.
    input:  Input.TEXT (the text or cipher text), Input.KEY, or Input.NONE.
    offset: where in that input the first failing part starts, in the
            input's own units (characters for a str, bytes for bytes), or
            None where the library names no one place.
    index:  for the batch methods, the position of the failing text; else None.
    """

    def __init__(self, status: int, input: int = Input.NONE, offset: Optional[int] = None,
                 index: Optional[int] = None, unit: str = "byte", description: Optional[str] = None) -> None:
        self.status = _known(Status, status)
        self.input = _known(Input, input)
        self.offset = offset
        self.index = index
        self.unit = unit
        self.description = description
        message = description or "status %s" % getattr(self.status, "name", self.status)
        if self.input in (Input.TEXT, Input.KEY):
            place = "" if offset is None else ", at %s %d" % (unit, offset)
            message += " (the %s%s)" % ("key" if self.input == Input.KEY else "text", place)
        if index is not None:
            message = "text %d: %s" % (index, message)
        super().__init__(message)

    def __reduce__(self):
        return type(self), (self.status, self.input, self.offset, self.index, self.unit, self.description)
