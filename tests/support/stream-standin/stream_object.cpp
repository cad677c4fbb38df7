/*
 * Turns late-bound automation calls into calls on a MemoryStream. A client first gets a member's
 * number from GetIDsOfNames and then passes it to Invoke, both of which rely on the kMembers
 * table. Invoke checks the call's shape, converts the arguments from VARIANTs, runs the stream
 * operation and converts its output back. Calls with the wrong shape return a plain dispatch error
 * code, while refusals by the stream go through Refuse and reach the client as an exception. The
 * member chosen to fail is fixed when the object is created and is stopped before the stream is
 * touched.
 */
#include "tests/support/stream-standin/stream_object.h"

#include <oleauto.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace stream_standin {

namespace {

// These numbers are what clients get from GetIDsOfNames and pass back to Invoke. They start at 1,
// clear of DISPID_VALUE (0) and the negative numbers that automation reserves.
enum MemberId : DISPID {
  kType = 1,
  kPosition,
  kCharset,
  kSize,
  kState,
  kEndOfStream,
  kOpen,
  kClose,
  kWrite,
  kRead,
  kReadText,
  kWriteText,
  kSetEndOfStream,
};

enum class Kind { kReadOnlyProperty, kProperty, kMethod };

struct Member {
  const wchar_t* name;
  DISPID id;
  Kind kind;
  // Both limits apply to method calls and property reads. A property write takes exactly one
  // value, which CheckCall tests separately, so properties have 0 here.
  UINT requiredArguments;
  UINT mostArguments;
};

// A new member needs a row here and a case in Invoke; without the row neither its name nor its
// number is found.
constexpr Member kMembers[] = {
    {L"Type", kType, Kind::kProperty, 0, 0},
    {L"Position", kPosition, Kind::kProperty, 0, 0},
    {L"Charset", kCharset, Kind::kProperty, 0, 0},
    {L"Size", kSize, Kind::kReadOnlyProperty, 0, 0},
    {L"State", kState, Kind::kReadOnlyProperty, 0, 0},
    {L"EOS", kEndOfStream, Kind::kReadOnlyProperty, 0, 0},
    {L"Open", kOpen, Kind::kMethod, 0, 5},  // Source, Mode, Options, UserName, Password
    {L"Close", kClose, Kind::kMethod, 0, 0},
    {L"Write", kWrite, Kind::kMethod, 1, 1},          // Buffer
    {L"Read", kRead, Kind::kMethod, 0, 1},            // NumBytes
    {L"ReadText", kReadText, Kind::kMethod, 0, 1},    // NumChars
    {L"WriteText", kWriteText, Kind::kMethod, 1, 2},  // Data, Options
    {L"SetEOS", kSetEndOfStream, Kind::kMethod, 0, 0},
};

constexpr std::int32_t kStateClosed = 0;
constexpr std::int32_t kStateOpen = 1;

// Ignores case, as automation clients expect: "readtext" finds ReadText. GetIDsOfNames and the
// failure setting in Create share this lookup.
const Member* MemberNamed(const wchar_t* name) {
  for (const auto& member : kMembers)
    if (CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, name, -1, member.name, -1) == CSTR_EQUAL)
      return &member;
  return nullptr;
}

const Member* MemberWithId(DISPID id) {
  for (const auto& member : kMembers)
    if (member.id == id) return &member;
  return nullptr;
}

// The arguments of one call in their natural order; a missing optional one
// (absent or passed as "parameter not found") is null.
class Arguments {
 public:
  explicit Arguments(const DISPPARAMS* parameters) : parameters_(parameters) {}
  UINT Count() const { return parameters_ ? parameters_->cArgs : 0; }
  const VARIANT* At(UINT index) const {
    if (index >= Count()) return nullptr;
    // Automation stores arguments last first. With two arguments, At(0) reads rgvarg[1] and At(1)
    // reads rgvarg[0].
    const VARIANT* value = &parameters_->rgvarg[Count() - 1 - index];
    // Script clients often pass variables by reference; one level of such wrapping is removed
    // here, so the type checks see the value itself.
    if (value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal) value = value->pvarVal;
    // A client that skips an argument in the middle sends this marker in its place, so it is
    // treated like an absent one.
    if (value->vt == VT_ERROR && value->scode == DISP_E_PARAMNOTFOUND) return nullptr;
    return value;
  }

 private:
  const DISPPARAMS* parameters_;
};

AdoError ToInt32(const VARIANT* value, std::int32_t* number) {
  VARIANT converted;
  VariantInit(&converted);
  // Lets automation convert, so the text "12" is accepted as 12, while text that is no number is
  // refused. A VT_I4 result owns no memory and needs no clearing.
  if (FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(value), 0, VT_I4)))
    return AdoError::kInvalidArgument;
  *number = converted.lVal;
  return AdoError::kNone;
}

AdoError ToText(const VARIANT* value, std::wstring* text) {
  if (value->vt == VT_BSTR) {
    // A null BSTR is a valid empty string, and SysStringLen gives 0 for it. Taking the length from
    // the BSTR also keeps null characters inside the text.
    text->assign(value->bstrVal ? value->bstrVal : L"", SysStringLen(value->bstrVal));
    return AdoError::kNone;
  }
  VARIANT converted;
  VariantInit(&converted);
  if (FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(value), 0, VT_BSTR)))
    return AdoError::kInvalidArgument;
  text->assign(converted.bstrVal ? converted.bstrVal : L"", SysStringLen(converted.bstrVal));
  // The converted string belongs to this function and must be freed after copying; the direct case
  // above only borrows the caller's.
  VariantClear(&converted);
  return AdoError::kNone;
}

// The bytes of a one-dimensional VT_UI1 array, passed by value or by reference.
AdoError ToBytes(const VARIANT* value, std::vector<std::uint8_t>* bytes) {
  SAFEARRAY* array = nullptr;
  if (value->vt == (VT_ARRAY | VT_UI1))
    array = value->parray;
  else if (value->vt == (VT_BYREF | VT_ARRAY | VT_UI1) && value->pparray)
    array = *value->pparray;
  if (!array || SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1)
    return AdoError::kInvalidArgument;
  // These starting bounds describe an empty array.
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)))
    return AdoError::kInvalidArgument;
  bytes->clear();
  // An array without elements has an upper bound below its lower one, such as 0 and -1. It is
  // valid input and gives no bytes.
  if (upper < lower) return AdoError::kNone;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) return AdoError::kInvalidArgument;
  auto first = static_cast<const std::uint8_t*>(data);
  // The upper bound is inclusive: bounds 0 and 2 give 3 bytes.
  bytes->assign(first, first + (static_cast<std::size_t>(upper - lower) + 1));
  SafeArrayUnaccessData(array);
  return AdoError::kNone;
}

// An optional Long argument, `fallback` when it is missing.
AdoError OptionalInt32(const Arguments& arguments, UINT index, std::int32_t fallback, std::int32_t* number) {
  const VARIANT* value = arguments.At(index);
  if (!value) {
    *number = fallback;
    return AdoError::kNone;
  }
  return ToInt32(value, number);
}

// The result pointer is null when the client ignores the return value. The Set functions then do
// nothing, and the call still succeeds.
void SetInt32(VARIANT* result, std::int32_t number) {
  if (!result) return;
  result->vt = VT_I4;
  result->lVal = number;
}

AdoError SetText(VARIANT* result, const std::wstring& text) {
  if (!result) return AdoError::kNone;
  // The length is passed so that null characters in the text survive. The new string becomes the
  // client's to free, through the VARIANT.
  BSTR string = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!string) return AdoError::kOutOfMemory;
  result->vt = VT_BSTR;
  result->bstrVal = string;
  return AdoError::kNone;
}

// What the component returns when nothing is left to read.
void SetNull(VARIANT* result) {
  if (result) result->vt = VT_NULL;
}

AdoError SetBytes(VARIANT* result, const std::vector<std::uint8_t>& bytes) {
  if (!result) return AdoError::kNone;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (!array) return AdoError::kOutOfMemory;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) {
    // The array is not yet in the result, so nobody else would free it.
    SafeArrayDestroy(array);
    return AdoError::kOutOfMemory;
  }
  std::memcpy(data, bytes.data(), bytes.size());
  SafeArrayUnaccessData(array);
  // The type is set only once the array is filled, so a failure above leaves the result as it was.
  result->vt = VT_ARRAY | VT_UI1;
  result->parray = array;
  return AdoError::kNone;
}

// A client that passes no EXCEPINFO gets the error code itself. Otherwise the code goes into scode
// and DISP_E_EXCEPTION tells the client to look there.
HRESULT Refuse(AdoError error, EXCEPINFO* exception) {
  if (!exception) return AdoErrorResult(error);
  // Clearing first leaves the unused fields null, including the deferred fill-in callback, which a
  // client would call if it were set.
  std::memset(exception, 0, sizeof *exception);
  // Both strings pass to the client, which frees them.
  exception->bstrSource = SysAllocString(L"ADODB.Stream");
  exception->bstrDescription = SysAllocString(AdoErrorText(error));
  exception->scode = AdoErrorResult(error);
  return DISP_E_EXCEPTION;
}

// Checks the shape of a call against the member before anything runs.
HRESULT CheckCall(const Member& member, WORD flags, const DISPPARAMS* parameters) {
  UINT count = parameters ? parameters->cArgs : 0;
  UINT named = parameters ? parameters->cNamedArgs : 0;
  if (member.kind == Kind::kMethod) {
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  } else if (flags & DISPATCH_PROPERTYPUT) {
    if (member.kind == Kind::kReadOnlyProperty) return DISP_E_MEMBERNOTFOUND;
    if (count != 1) return DISP_E_BADPARAMCOUNT;
    // Automation marks the value of a property write with the name DISPID_PROPERTYPUT. A write
    // without any named argument is accepted too, but no other name is.
    if (named > 1 || (named == 1 && parameters->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
      return DISP_E_PARAMNOTFOUND;
    return S_OK;
  } else if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) {
    return DISP_E_MEMBERNOTFOUND;
  }
  if (named) return DISP_E_NONAMEDARGS;
  if (count > member.mostArguments) return DISP_E_BADPARAMCOUNT;
  Arguments arguments(parameters);
  // Counting is not enough, because a required argument may be present but marked as not found.
  // This check lets Invoke use At(0) of Write and WriteText without testing for null.
  for (UINT i = 0; i < member.requiredArguments; ++i)
    if (!arguments.At(i)) return DISP_E_PARAMNOTOPTIONAL;
  return S_OK;
}

}  // namespace

StreamObject* StreamObject::Create() {
  StreamObject* object = new (std::nothrow) StreamObject();
  wchar_t name[64];
  // The return value is 0 when the variable is unset or empty, and at least 64 when the name does
  // not fit. In both cases the buffer is not used. A later change of the variable affects only
  // objects created after it.
  DWORD length = GetEnvironmentVariableW(L"KESTU_STREAM_STANDIN_FAIL", name, 64);
  if (object && length > 0 && length < 64)
    if (const Member* member = MemberNamed(name)) object->failingMember_ = member->id;
  return object;
}

HRESULT StreamObject::GetTypeInfoCount(UINT* count) {
  // Zero tells clients that there is no type information, so they have to bind by name.
  if (!count) return E_INVALIDARG;
  *count = 0;
  return S_OK;
}

HRESULT StreamObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT StreamObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (!names || !ids || count == 0) return E_INVALIDARG;
  const Member* member = names[0] ? MemberNamed(names[0]) : nullptr;
  // Each entry is filled in even on failure, so the client can see which names were unknown.
  ids[0] = member ? member->id : DISPID_UNKNOWN;
  // No member takes arguments by name.
  for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  // Asking for a member together with argument names fails as a whole, though ids[0] still holds
  // the member's number.
  return member && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT StreamObject::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                             EXCEPINFO* exception, UINT*) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  const Member* member = MemberWithId(id);
  if (!member) return DISP_E_MEMBERNOTFOUND;
  HRESULT shape = CheckCall(*member, flags, parameters);
  if (FAILED(shape)) return shape;
  // Members that return nothing thus give Empty. It must come before any exit through Refuse, as
  // the client's VARIANT may be uninitialized.
  if (result) VariantInit(result);
  // Comes after the shape check, so a malformed call still gets its own error, and before the
  // switch, so the stream stays unchanged. The default DISPID_UNKNOWN matches no member.
  if (id == failingMember_) return Refuse(AdoError::kIllegalOperation, exception);

  Arguments arguments(parameters);
  // Only a writable property can be put; in the switch below, a false value means the property is
  // being read.
  bool put = member->kind == Kind::kProperty && (flags & DISPATCH_PROPERTYPUT);
  AdoError error = AdoError::kNone;
  try {
    switch (member->id) {
      case kType: {
        std::int32_t type = 0;
        if (!put) {
          SetInt32(result, stream_.Type());
        } else if ((error = ToInt32(arguments.At(0), &type)) == AdoError::kNone) {
          error = stream_.SetType(type);
        }
        break;
      }
      case kPosition: {
        std::int32_t position = 0;
        if (!put) {
          if ((error = stream_.Position(&position)) == AdoError::kNone) SetInt32(result, position);
        } else if ((error = ToInt32(arguments.At(0), &position)) == AdoError::kNone) {
          error = stream_.SetPosition(position);
        }
        break;
      }
      case kCharset: {
        std::wstring name;
        if (!put) {
          error = SetText(result, stream_.CharsetName());
        } else if ((error = ToText(arguments.At(0), &name)) == AdoError::kNone) {
          error = stream_.SetCharset(name);
        }
        break;
      }
      case kSize: {
        std::int32_t size = 0;
        if ((error = stream_.Size(&size)) == AdoError::kNone) SetInt32(result, size);
        break;
      }
      case kState:
        SetInt32(result, stream_.IsOpen() ? kStateOpen : kStateClosed);
        break;
      case kEndOfStream: {
        bool atEnd = false;
        if ((error = stream_.AtEnd(&atEnd)) == AdoError::kNone && result) {
          // Automation's true is -1, with all bits set, so that a bitwise Not in script gives
          // false; a plain 1 would not.
          result->vt = VT_BOOL;
          result->boolVal = atEnd ? VARIANT_TRUE : VARIANT_FALSE;
        }
        break;
      }
      case kOpen: {
        // Only the in-memory stream: a source to open from is beyond this component.
        std::wstring source;
        const VARIANT* given = arguments.At(0);
        // A missing, Empty or zero-length source opens the stream. A non-empty one is refused, and
        // so is a value that cannot become text, such as Null.
        if (given && given->vt != VT_EMPTY && (ToText(given, &source) != AdoError::kNone || !source.empty()))
          error = AdoError::kNotCapable;
        else
          error = stream_.Open();
        break;
      }
      case kClose:
        error = stream_.Close();
        break;
      case kSetEndOfStream:
        error = stream_.SetEndOfStream();
        break;
      case kWrite: {
        std::vector<std::uint8_t> bytes;
        // Tested before the argument is converted, so a closed stream is reported as closed even
        // when the buffer is also of the wrong type.
        if (!stream_.IsOpen())
          error = AdoError::kObjectClosed;
        else if ((error = ToBytes(arguments.At(0), &bytes)) == AdoError::kNone)
          error = stream_.Write(bytes.data(), bytes.size());
        break;
      }
      case kRead: {
        std::int32_t count = kReadAll;
        std::vector<std::uint8_t> bytes;
        if ((error = OptionalInt32(arguments, 0, kReadAll, &count)) == AdoError::kNone &&
            (error = stream_.Read(count, &bytes)) == AdoError::kNone) {
          // An empty result means the end of the stream or a count of 0; the client gets Null in
          // both cases, not an empty array.
          if (bytes.empty())
            SetNull(result);
          else
            error = SetBytes(result, bytes);
        }
        break;
      }
      case kReadText: {
        std::int32_t count = kReadAll;
        std::wstring text;
        if ((error = OptionalInt32(arguments, 0, kReadAll, &count)) == AdoError::kNone &&
            (error = stream_.ReadText(count, &text)) == AdoError::kNone) {
          // Null stands for no text here as well, so a client has to test for it before using the
          // result as a string.
          if (text.empty())
            SetNull(result);
          else
            error = SetText(result, text);
        }
        break;
      }
      case kWriteText: {
        std::wstring text;
        std::int32_t options = kWriteChar;
        if (!stream_.IsOpen())
          error = AdoError::kObjectClosed;
        else if ((error = ToText(arguments.At(0), &text)) == AdoError::kNone &&
                 (error = OptionalInt32(arguments, 1, kWriteChar, &options)) == AdoError::kNone)
          error = stream_.WriteText(text, options);
        break;
      }
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  } catch (const std::bad_alloc&) {
    error = AdoError::kOutOfMemory;
  }
  if (error == AdoError::kNone) return S_OK;
  // A failed call hands back an empty result, and anything already placed in it is freed.
  if (result) VariantClear(result);
  return Refuse(error, exception);
}

}  // namespace stream_standin
