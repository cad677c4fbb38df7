/*
 * Feeds every member call a COM client makes on the stream into one log, through the shared
 * pointer `script`. Registration sets that pointer and then registers RecordingFactory, which
 * makes a new RecordingStream for each creation. A client looks a member name up with
 * GetIDsOfNames and passes the id to Invoke, which logs the call before it answers from the
 * Script. Streams use `script` unchecked, so they must be released while the Registration lives,
 * and the Script must outlive both.
 */
#pragma once
// A recording object that stands in for "Adodb.Stream" inside one test
// process: registered under the class the identifier resolves to, it logs
// every member call with its argument types and values, and answers
// ReadText and Read with values the test chooses.
#include <objbase.h>
#include <oleauto.h>

#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/hex_text.h"

namespace stream_recorder {

// Registration's constructor initialises both VARIANTs without clearing them and its destructor
// clears them, so assign answers only after it is built and leave their freeing to it.
struct Script {
  VARIANT readText;  // what ReadText returns
  VARIANT read;      // what Read returns
  // A failure here is what Invoke returns for every call, after logging it and with no result
  // filled in.
  HRESULT outcome = S_OK;
  std::vector<std::string> log;
};
inline Script* script = nullptr;

// A member's index here is its DISPID, so Position is 3; GetIDsOfNames and Invoke both rely on
// this order.
inline const wchar_t* const kMembers[] = {L"Type",     L"Open",  L"Write",     L"Position", L"Charset",
                                          L"ReadText", L"Close", L"WriteText", L"Read"};

inline std::string Hex(const void* data, std::size_t size) {
  return hex_text::ToUpperHex(std::string_view(static_cast<const char*>(data), size));
}

// Keeps the low byte of each unit, which is enough for ASCII member names.
inline std::string Narrow(const wchar_t* text) {
  std::string narrow;
  for (; *text; ++text) narrow += static_cast<char>(*text);
  return narrow;
}

// A value as the log shows it: its type, then what it holds.
inline std::string Describe(const VARIANT& value) {
  switch (value.vt) {
    case VT_I4:
      return std::string("I4 ") + std::to_string(value.lVal);
    case VT_BSTR: {
      std::string units;
      // The stored length decides the end, so embedded NULs show in the log; a null BSTR has
      // length 0 and reads "BSTR []".
      for (UINT i = 0; i < SysStringLen(value.bstrVal); ++i) {
        if (!units.empty()) units += ' ';
        wchar_t unit = value.bstrVal[i];
        // Units are little-endian in memory, so the second byte goes first: U+4E2D, stored as 2D
        // 4E, is logged as 4E2D.
        units += Hex(reinterpret_cast<const char*>(&unit) + 1, 1) + Hex(&unit, 1);
      }
      return std::string("BSTR [") + units + "]";
    }
    case VT_ARRAY | VT_UI1: {
      SAFEARRAY* array = value.parray;
      LONG lower = 0, upper = 0;
      SafeArrayGetLBound(array, 1, &lower);
      SafeArrayGetUBound(array, 1, &upper);
      void* data = nullptr;
      SafeArrayAccessData(array, &data);
      // Bounds are inclusive. An empty array from 1 has upper bound 0, and 0 - 1 + 1 gives no
      // bytes.
      std::string bytes = Hex(data, static_cast<std::size_t>(upper - lower + 1));
      SafeArrayUnaccessData(array);
      return std::string("UI1 array dims ") + std::to_string(SafeArrayGetDim(array)) + " from " +
             std::to_string(lower) + std::string(" [") + bytes + "]";
    }
    default:
      return std::string("type ") + std::to_string(value.vt);
  }
}

class RecordingStream final : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    if (--references_) return references_;
    // Logged on the last release only, so the entry marks the end of the object's life.
    script->log.push_back("released");
    delete this;
    return 0;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Names match exactly, case included.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    for (DISPID id = 0; id < DISPID(std::size(kMembers)); ++id) {
      // Only a lookup of a single name can match; one that also asks for argument names is logged
      // as unknown.
      if (count == 1 && std::wcscmp(names[0], kMembers[id]) == 0) {
        ids[0] = id;
        return S_OK;
      }
    }
    script->log.push_back(std::string("unknown name ") + Narrow(names[0]));
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO*, UINT*) override {
    std::string entry;
    // Automation passes a put's new value as an argument named DISPID_PROPERTYPUT; a put without
    // that name is logged with its raw flags instead.
    if (flags == DISPATCH_PROPERTYPUT && parameters->cNamedArgs == 1 &&
        parameters->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT) {
      entry = "put ";
    } else if (flags == DISPATCH_METHOD && parameters->cNamedArgs == 0) {
      entry = "call ";
    } else {
      entry = std::string("flags ") + std::to_string(flags) + " ";
    }
    entry += Narrow(kMembers[id]);
    // rgvarg holds the arguments last to first, so counting down logs them in call order.
    for (UINT i = parameters->cArgs; i-- > 0;) {
      entry += ' ';
      entry += Describe(parameters->rgvarg[i]);
    }
    script->log.push_back(entry);
    if (FAILED(script->outcome)) return script->outcome;
    // The caller gets its own copy to clear, and the Script's value stays for later reads.
    if (result && Narrow(kMembers[id]) == "ReadText") return VariantCopy(result, &script->readText);
    if (result && Narrow(kMembers[id]) == "Read") return VariantCopy(result, &script->read);
    return S_OK;
  }

 private:
  // This first reference belongs to CreateInstance.
  ULONG references_ = 1;
};

class RecordingFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is a member of Registration, not a heap object, so the counts are constants and no
  // Release destroys it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* stream = new RecordingStream;
    HRESULT result = stream->QueryInterface(iid, object);
    // Drops the creator's reference: after a successful query the count goes from 2 to 1, after a
    // refused one from 1 to 0, which deletes the stream.
    stream->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// Takes an explicit length so that a text can hold NULs.
inline VARIANT Text(const wchar_t* text, UINT length) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocStringLen(text, length);
  return value;
}

// The lower bound shifts only the indices: three bytes from 1 span 1 to 3.
inline VARIANT Bytes(const std::string& bytes, LONG lowerBound) {
  VARIANT value;
  VariantInit(&value);
  SAFEARRAYBOUND bound{static_cast<ULONG>(bytes.size()), lowerBound};
  value.vt = VT_ARRAY | VT_UI1;
  value.parray = SafeArrayCreate(VT_UI1, 1, &bound);
  void* data = nullptr;
  SafeArrayAccessData(value.parray, &data);
  std::memcpy(data, bytes.data(), bytes.size());
  SafeArrayUnaccessData(value.parray);
  return value;
}

// Serves the recording object to this thread's stream creations while it
// lives; COM is initialised for that time.
class Registration {
 public:
  explicit Registration(Script& recorded) {
    VariantInit(&recorded.readText);
    VariantInit(&recorded.read);
    script = &recorded;
    CoInitialize(nullptr);
    CLSID classId;
    // Registration is tried only if the identifier resolves, so `cookie_` is valid exactly when
    // `registered_` is true.
    registered_ =
        CLSIDFromProgID(L"Adodb.Stream", &classId) == S_OK &&
        CoRegisterClassObject(classId, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_) == S_OK;
  }
  // A copy would revoke the same cookie and uninitialise COM a second time.
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  ~Registration() {
    // Must come before CoUninitialize, and before `factory_` is destroyed, while COM may still
    // hold a pointer to it.
    if (registered_) CoRevokeClassObject(cookie_);
    CoUninitialize();
    VariantClear(&script->readText);
    VariantClear(&script->read);
    script = nullptr;
  }
  bool Registered() const { return registered_; }

 private:
  RecordingFactory factory_;
  DWORD cookie_ = 0;
  bool registered_ = false;
};

}  // namespace stream_recorder
