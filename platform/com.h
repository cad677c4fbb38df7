#pragma once
// Late-bound COM automation in RAII form: every interface pointer, BSTR,
// VARIANT and apartment reference the plugin takes has an owner that gives
// it back, so no path leaks.
// Failures are silent by design: a failed step leaves an empty value, and
// calls on an empty object do nothing.
#ifdef _WIN32

#include <oaidl.h>
#include <objbase.h>
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_any.h"
#include "platform/wide_text.h"

namespace platform::com {

template <class Interface>
struct InterfaceTraits {
  using Value = Interface*;
  static Interface* Empty() { return nullptr; }
  static bool IsEmpty(Interface* pointer) { return pointer == nullptr; }
  static void Close(Interface* pointer) { pointer->Release(); }
};

// An owning interface pointer.
template <class Interface>
class ComPtr : public UniqueAny<InterfaceTraits<Interface>> {
 public:
  using UniqueAny<InterfaceTraits<Interface>>::UniqueAny;

  Interface* operator->() const { return this->Get(); }
  // The same object's interface Other, asked for by its own identifier;
  // empty when the object has none (or there is no object).
  template <class Other>
  ComPtr<Other> As() const {
    ComPtr<Other> other;
    if (this->Get()) this->Get()->QueryInterface(__uuidof(Other), reinterpret_cast<void**>(other.Receive()));
    return other;
  }
};

struct BstrTraits {
  using Value = BSTR;
  static BSTR Empty() { return nullptr; }
  static bool IsEmpty(BSTR string) { return string == nullptr; }
  static void Close(BSTR string) { SysFreeString(string); }
};

// An owning BSTR.
using Bstr = UniqueAny<BstrTraits>;

struct VariantTraits {
  using Value = VARIANT;
  static VARIANT Empty() {
    VARIANT value;
    VariantInit(&value);
    return value;
  }
  static bool IsEmpty(const VARIANT& value) { return value.vt == VT_EMPTY; }
  static void Close(VARIANT& value) { VariantClear(&value); }
};

// An owning VARIANT, cleared on release.
class Variant : public UniqueAny<VariantTraits> {
 public:
  using UniqueAny<VariantTraits>::UniqueAny;

  static Variant Int32(std::int32_t number);
  // A BSTR converted from ANSI text (CP_ACP).
  static Variant AnsiText(std::string_view text);
  // VT_ARRAY | VT_UI1: a one-dimensional SAFEARRAY of bytes, lower bound 1.
  static Variant ByteArray(const std::uint8_t* bytes, std::size_t count);
  // VT_ARRAY | VT_VARIANT: a one-dimensional SAFEARRAY with no elements.
  static Variant EmptyVariantArray();
  // A by-reference view (VT_BYREF) of another value, for a parameter
  // declared as a pointer; it owns nothing and must not outlive the target.
  static Variant ReferenceTo(Variant& target);

  bool IsEmpty() const { return !*this; }
};

// The calling thread's membership of a COM apartment, taken by one scope
// and given back by it once. An initialisation that succeeded (S_OK, or
// S_FALSE when the thread was in that apartment already) takes a reference
// that must be given back; one that failed (RPC_E_CHANGED_MODE on a thread
// of the multithreaded apartment) takes none, and giving one back then would
// tear down the caller's apartment. So the scope gives back only what its
// own initialisation took.
enum class ApartmentReference {
  kNone,
  kCom,  // from CoInitialize, given back with CoUninitialize
  kOle,  // from OleInitialize, given back with OleUninitialize
};

struct ApartmentTraits {
  using Value = ApartmentReference;
  static ApartmentReference Empty() { return ApartmentReference::kNone; }
  static bool IsEmpty(ApartmentReference reference) { return reference == ApartmentReference::kNone; }
  static void Close(ApartmentReference reference);
};

class ApartmentScope : public UniqueAny<ApartmentTraits> {
 public:
  using UniqueAny<ApartmentTraits>::UniqueAny;

  // CoInitialize: the single-threaded apartment.
  static ApartmentScope EnterCom();
  // OleInitialize: the single-threaded apartment with OLE on top.
  static ApartmentScope EnterOle();

  // Gives the reference back now, if one was taken.
  void Leave() { Reset(); }
  // Forgets the reference without giving it back: for the end of the
  // process, when the system reclaims the apartment and other modules may
  // already be gone.
  void Abandon() { Detach(); }
};

// The conversions every text exchanged with a COM component goes through.
using platform::AnsiToWide;
using platform::WideToAnsi;

// Creates an object by programmatic identifier in any server context (once
// more without the remote one if the platform rejects that set), runs it
// with OleRun and returns its automation interface; empty on any failure.
ComPtr<IDispatch> CreateObject(const char* progId);

// Sets a property by name; a missing object, member or failed put does nothing.
void PutProperty(const ComPtr<IDispatch>& object, const wchar_t* name, const Variant& value);

// Calls a method by name with the arguments in their natural order; a
// missing object, member or failed call yields an empty VARIANT. The
// call's outcome goes to *outcome when asked for (E_POINTER without an
// object, DISP_E_UNKNOWNNAME without the member).
Variant CallMethod(const ComPtr<IDispatch>& object, const wchar_t* name,
                   std::initializer_list<const Variant*> arguments = {}, HRESULT* outcome = nullptr);

// The bytes of a VT_ARRAY | VT_UI1 value; empty for anything else.
std::vector<std::uint8_t> BytesOfVariant(const Variant& value);

// A value taken as ANSI text: a string up to its first NUL character; any
// other non-array value through VariantChangeType to a string; empty for
// an empty value, Null, an array or a value that does not convert.
std::string TextOfVariant(const Variant& value);

}  // namespace platform::com

#endif  // _WIN32
