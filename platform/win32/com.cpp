/*
 * Builds automation values, enters and leaves COM apartments, and drives objects by member name
 * through IDispatch. CreateObject yields the interface that PutProperty and CallMethod take; both
 * look the member's number up on every call and then go through Invoke. COM needs the thread to
 * have entered an apartment before an object is created, and interface pointers must be released
 * before that apartment is left.
 */
#include "platform/com.h"

#include <ole2.h>

#include <cstring>

namespace platform::com {

Variant Variant::Int32(std::int32_t number) {
  VARIANT value = VariantTraits::Empty();
  value.vt = VT_I4;
  value.lVal = number;
  return Variant(value);
}

Variant Variant::AnsiText(std::string_view text) {
  const std::wstring wide = AnsiToWide(text);
  // The explicit length keeps NUL characters inside the text, and an empty text still gives an
  // allocated BSTR of length zero.
  Bstr string(SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size())));
  if (!string) return Variant();
  VARIANT value = VariantTraits::Empty();
  value.vt = VT_BSTR;
  // Ownership moves into the VARIANT, whose clearing frees the string; without the Detach it would
  // be freed twice.
  value.bstrVal = string.Detach();
  return Variant(value);
}

Variant Variant::ByteArray(const std::uint8_t* bytes, std::size_t count) {
  // Element count first, then lower bound: 3 bytes get the indices 1 to 3.
  SAFEARRAYBOUND bound{static_cast<ULONG>(count), 1};
  SAFEARRAY* array = SafeArrayCreate(VT_UI1, 1, &bound);
  if (!array) return Variant();
  void* data = nullptr;
  // With a count of zero nothing is copied, so `bytes` may be null then.
  if (count && SUCCEEDED(SafeArrayAccessData(array, &data))) {
    std::memcpy(data, bytes, count);
    SafeArrayUnaccessData(array);
  }
  VARIANT value = VariantTraits::Empty();
  value.vt = VT_ARRAY | VT_UI1;
  value.parray = array;
  return Variant(value);
}

Variant Variant::EmptyVariantArray() {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 0);
  if (!array) return Variant();
  VARIANT value = VariantTraits::Empty();
  value.vt = VT_ARRAY | VT_VARIANT;
  value.parray = array;
  return Variant(value);
}

Variant Variant::ReferenceTo(Variant& target) {
  VARIANT* referred = target.Address();
  // An empty target has no typed storage to point at, and a reference to a reference would need a
  // further level of indirection, so both give an empty value.
  if (referred->vt == VT_EMPTY || (referred->vt & VT_BYREF)) return Variant();
  VARIANT value = VariantTraits::Empty();
  value.vt = static_cast<VARTYPE>(referred->vt | VT_BYREF);
  // Every member of the value union starts at the same address.
  value.byref = &referred->parray;
  // VariantClear does not release what a VT_BYREF value points to, so destroying this view leaves
  // the target's content alone.
  return Variant(value);
}

void ApartmentTraits::Close(ApartmentReference reference) {
  // Reset calls this only for a reference that is not empty, so whatever is not kOle here is kCom.
  if (reference == ApartmentReference::kOle)
    OleUninitialize();
  else
    CoUninitialize();
}

ApartmentScope ApartmentScope::EnterCom() {
  return ApartmentScope(SUCCEEDED(CoInitialize(nullptr)) ? ApartmentReference::kCom
                                                         : ApartmentReference::kNone);
}

ApartmentScope ApartmentScope::EnterOle() {
  return ApartmentScope(SUCCEEDED(OleInitialize(nullptr)) ? ApartmentReference::kOle
                                                          : ApartmentReference::kNone);
}

ComPtr<IDispatch> CreateObject(const char* progId) {
  ComPtr<IDispatch> none;
  CLSID classId;
  if (FAILED(CLSIDFromProgID(AnsiToWide(progId).c_str(), &classId))) return none;
  ComPtr<IUnknown> object;
  HRESULT result = CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IUnknown,
                                    reinterpret_cast<void**>(object.Receive()));
  if (result == E_INVALIDARG)
    result =
        CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                         IID_IUnknown, reinterpret_cast<void**>(object.Receive()));
  if (FAILED(result) || !object) return none;
  if (FAILED(OleRun(object.Get()))) return none;
  // QueryInterface takes a reference of its own; the IUnknown one is released when `object` goes
  // out of scope.
  return object.As<IDispatch>();
}

namespace {

// Looks a member up by name; DISPID_UNKNOWN when it cannot be found.
DISPID MemberId(IDispatch* object, const wchar_t* name) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return DISPID_UNKNOWN;
  return id;
}

}  // namespace

void PutProperty(const ComPtr<IDispatch>& object, const wchar_t* name, const Variant& value) {
  if (!object) return;
  DISPID id = MemberId(object.Get(), name);
  if (id == DISPID_UNKNOWN) return;
  // IDispatch expects the new value of a property as a named argument with this identifier.
  DISPID namedArgument = DISPID_PROPERTYPUT;
  VARIANTARG argument = value.Get();  // shallow: Invoke only reads it
  DISPPARAMS parameters{&argument, &namedArgument, 1, 1};
  object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &parameters, nullptr, nullptr,
                 nullptr);
}

Variant CallMethod(const ComPtr<IDispatch>& object, const wchar_t* name,
                   std::initializer_list<const Variant*> arguments, HRESULT* outcome) {
  HRESULT ignored;
  // From here on the outcome can be written without asking whether the caller wanted it.
  if (!outcome) outcome = &ignored;
  Variant result;
  if (!object) {
    *outcome = E_POINTER;
    return result;
  }
  DISPID id = MemberId(object.Get(), name);
  if (id == DISPID_UNKNOWN) {
    *outcome = DISP_E_UNKNOWNNAME;
    return result;
  }
  // IDispatch takes its arguments last first; the copies are shallow, since
  // Invoke only reads them and the owners outlive the call.
  std::vector<VARIANTARG> reversed;
  reversed.reserve(arguments.size());
  // Walks backwards from the end, so the arguments (a, b, c) are stored as c, b, a.
  for (auto it = arguments.end(); it != arguments.begin();) reversed.push_back((*--it)->Get());
  DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  *outcome = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, result.Receive(),
                            nullptr, nullptr);
  // A component may have written a result before it failed; dropping it keeps the promise of an
  // empty value.
  if (FAILED(*outcome)) result = Variant();
  return result;
}

std::vector<std::uint8_t> BytesOfVariant(const Variant& value) {
  std::vector<std::uint8_t> bytes;
  const VARIANT& variant = value.Get();
  // The exact comparison also turns away VT_BYREF arrays, whose union member holds the address of
  // an array pointer and not the array itself.
  if (variant.vt != (VT_ARRAY | VT_UI1) || !variant.parray) return bytes;
  SAFEARRAY* array = variant.parray;
  if (SafeArrayGetDim(array) != 1) return bytes;
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)))
    return bytes;
  // An array without elements reports an upper bound one below its lower bound.
  if (upper < lower) return bytes;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) return bytes;
  auto* first = static_cast<const std::uint8_t*>(data);
  // Both bounds are inclusive: 1 to 4 gives 4 - 1 + 1 = 4 bytes. The subtraction is done in size_t
  // because a negative lower bound could overflow a LONG.
  bytes.assign(first, first + (static_cast<std::size_t>(upper) - static_cast<std::size_t>(lower) + 1));
  SafeArrayUnaccessData(array);
  return bytes;
}

std::string TextOfVariant(const Variant& value) {
  const VARIANT& variant = value.Get();
  if (variant.vt == VT_EMPTY || variant.vt == VT_NULL || (variant.vt & VT_ARRAY)) return std::string();
  auto textOf = [](BSTR string) {
    // By convention a null BSTR means an empty string.
    if (!string) return std::string();
    std::wstring_view wide(string, SysStringLen(string));
    // Without a NUL, find returns npos and substr keeps the whole text.
    return WideToAnsi(wide.substr(0, wide.find(L'\0')));
  };
  if (variant.vt == VT_BSTR) return textOf(variant.bstrVal);
  Variant converted;
  // Converting into a separate VARIANT leaves the caller's value unchanged, which is what makes
  // the const_cast acceptable.
  if (FAILED(VariantChangeType(converted.Receive(), const_cast<VARIANT*>(&variant), 0, VT_BSTR)) ||
      converted.Get().vt != VT_BSTR)
    return std::string();
  return textOf(converted.Get().bstrVal);
}

}  // namespace platform::com
