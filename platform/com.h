#pragma once
// Late-bound COM automation in RAII form: every interface pointer, BSTR and
// VARIANT the plugin touches has an owner that releases it, so no path leaks.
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
#include <utility>
#include <vector>

namespace platform::com {

// An owning interface pointer.
template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }
  ~ComPtr() { Reset(); }

  void Reset() {
    if (pointer_) std::exchange(pointer_, nullptr)->Release();
  }
  Interface* Get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // For functions that hand out a new reference; releases the old one first.
  Interface** Receive() {
    Reset();
    return &pointer_;
  }
  template <class Other>
  ComPtr<Other> As(REFIID iid) const {
    ComPtr<Other> other;
    if (pointer_) pointer_->QueryInterface(iid, reinterpret_cast<void**>(other.Receive()));
    return other;
  }

 private:
  Interface* pointer_ = nullptr;
};

// An owning BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::wstring_view text);
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  ~Bstr() { SysFreeString(value_); }

  BSTR Get() const { return value_; }
  // Gives up ownership, for a VARIANT that takes it.
  BSTR Release() { return std::exchange(value_, nullptr); }

 private:
  BSTR value_ = nullptr;
};

// An owning VARIANT, cleared on destruction.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      VariantClear(&value_);
      value_ = other.value_;
      VariantInit(&other.value_);
    }
    return *this;
  }
  ~Variant() { VariantClear(&value_); }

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

  const VARIANT& Get() const { return value_; }
  VARIANT* Receive() {
    VariantClear(&value_);
    return &value_;
  }
  bool IsEmpty() const { return value_.vt == VT_EMPTY; }

 private:
  VARIANT value_;
};

// ANSI code page (CP_ACP) <-> UTF-16.
std::wstring AnsiToWide(std::string_view text);
// Characters the code page cannot hold become its default replacement ("?").
std::string WideToAnsi(std::wstring_view text);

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
