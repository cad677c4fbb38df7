/*
 * Maps each stream error to the two things a COM caller sees, a result code and a message. The two
 * switches run over the same enumerators, so a new error needs a case in both.
 */
#include "tests/support/stream-standin/ado_error.h"

namespace stream_standin {

namespace {

// Sets the failure bit and puts the number in the low 16 bits: 3001 (0xBB9) becomes 0x800A0BB9.
HRESULT ControlError(WORD number) { return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number); }

}  // namespace

HRESULT AdoErrorResult(AdoError error) {
  switch (error) {
    case AdoError::kNone:
      return S_OK;
    case AdoError::kInvalidArgument:
      return ControlError(3001);
    case AdoError::kIllegalOperation:
      return ControlError(3219);
    case AdoError::kNotCapable:
      return ControlError(3251);
    case AdoError::kObjectClosed:
      return ControlError(3704);
    case AdoError::kObjectOpen:
      return ControlError(3705);
    case AdoError::kOutOfMemory:
      // The standard COM code, with no ADO number in it.
      return E_OUTOFMEMORY;
  }
  // Reached only by a value that is none of the enumerators, which is still reported as a failure.
  return E_FAIL;
}

// The texts are string literals: they last as long as the program, and callers must not free them.
const wchar_t* AdoErrorText(AdoError error) {
  switch (error) {
    case AdoError::kNone:
      return L"";
    case AdoError::kInvalidArgument:
      return L"Arguments are of the wrong type, are out of acceptable range, or are in conflict with one "
             L"another.";
    case AdoError::kIllegalOperation:
      return L"Operation is not allowed in this context.";
    case AdoError::kNotCapable:
      return L"Object or provider is not capable of performing requested operation.";
    case AdoError::kObjectClosed:
      return L"Operation is not allowed when the object is closed.";
    case AdoError::kObjectOpen:
      return L"Operation is not allowed when the object is open.";
    case AdoError::kOutOfMemory:
      return L"Out of memory.";
  }
  return L"Unexpected error.";
}

}  // namespace stream_standin
