#pragma once
// The errors the stream component reports, with the numbers and texts the
// documented component uses (facility "control", code = ADO error number).
#include <windows.h>

namespace stream_standin {

enum class AdoError {
  kNone,
  kInvalidArgument,   // 3001: wrong type, out of range or in conflict
  kIllegalOperation,  // 3219: not allowed in this context (wrong mode or position)
  kNotCapable,        // 3251: a feature this component does not have
  kObjectClosed,      // 3704: the stream is closed
  kObjectOpen,        // 3705: the stream is already open
  kOutOfMemory,
};

HRESULT AdoErrorResult(AdoError error);
const wchar_t* AdoErrorText(AdoError error);

}  // namespace stream_standin
