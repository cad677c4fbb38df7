// A stand-in for the script control, for the processor-id command's tests.
// It runs no script: "Run" returns the value that the environment variable
// KESTU_SCRIPT_STANDIN_RESULT names when the object is created, and every
// creation, member call and final release is appended as one line to the
// file that KESTU_SCRIPT_STANDIN_LOG names. Texts in the log are the hex of
// their ANSI bytes, so spaces, CR LF and NULs stay visible.
//
// Result forms: "text:<hex of ANSI bytes>" (a string), "int:<decimal>",
// "null", "empty", "array", "fail" (the call fails), "refuse" (creation
// fails, after being logged). With KESTU_SCRIPT_STANDIN_RUN set to
// "needs-parameters", "Run" refuses a call without its parameter array
// (DISP_E_BADPARAMCOUNT), as Wine's script control does.
#include <windows.h>
#include <oaidl.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "tests/support/com-server/in_process_server.h"
#include "tests/support/hex_text.h"

namespace {

enum : DISPID { kLanguage = 1, kExecuteStatement = 2, kRun = 3 };

std::string Environment(const char* name) {
  char value[4096];
  DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

void Log(const std::string& line) {
  std::string path = Environment("KESTU_SCRIPT_STANDIN_LOG");
  if (path.empty()) return;
  if (FILE* file = std::fopen(path.c_str(), "ab")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

// The ANSI bytes of a BSTR, all of it (NULs included).
std::string AnsiOf(BSTR text) {
  if (!text) return std::string();
  int wide = static_cast<int>(SysStringLen(text));
  if (wide == 0) return std::string();
  int length = WideCharToMultiByte(CP_ACP, 0, text, wide, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, wide, ansi.data(), length, nullptr, nullptr);
  return ansi;
}

BSTR BstrOfAnsi(const std::string& ansi) {
  int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(length));
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), text, length);
  return text;
}

// One argument as "<vt>:<hex of its text>" (the text only for strings).
std::string Describe(const VARIANT& value) {
  std::string text = std::to_string(value.vt) + ":";
  if (value.vt == VT_BSTR) text += hex_text::ToUpperHex(AnsiOf(value.bstrVal));
  return text;
}

class ScriptStandIn final : public com_server::DispatchObject {
 public:
  ScriptStandIn(std::string result, bool needsParameters)
      : result_(std::move(result)), needsParameters_(needsParameters) {}
  // Reached at the final release.
  ~ScriptStandIn() override { Log("release"); }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    static const struct {
      const wchar_t* name;
      DISPID id;
    } members[] = {{L"Language", kLanguage}, {L"ExecuteStatement", kExecuteStatement}, {L"Run", kRun}};
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      for (const auto& member : members)
        if (_wcsicmp(names[i], member.name) == 0) ids[i] = member.id;
      if (ids[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
    }
    return result;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO*, UINT*) override {
    // The arguments in their natural order (IDispatch passes them last first).
    std::string arguments = std::to_string(parameters->cArgs);
    for (UINT i = parameters->cArgs; i > 0; --i) {
      arguments += ' ';
      arguments += Describe(parameters->rgvarg[i - 1]);
    }
    switch (id) {
      case kLanguage:
        if (!(flags & DISPATCH_PROPERTYPUT)) return DISP_E_MEMBERNOTFOUND;
        Log("put Language " + arguments);
        return S_OK;
      case kExecuteStatement:
        Log("call ExecuteStatement " + arguments);
        return S_OK;
      case kRun:
        Log("call Run " + arguments);
        if (needsParameters_ && parameters->cArgs < 2) return DISP_E_BADPARAMCOUNT;
        return Answer(result);
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  HRESULT Answer(VARIANT* result) {
    VARIANT answer;
    VariantInit(&answer);
    if (result_.rfind("text:", 0) == 0) {
      answer.vt = VT_BSTR;
      answer.bstrVal = BstrOfAnsi(hex_text::FromHex(result_.substr(5)));
    } else if (result_.rfind("int:", 0) == 0) {
      answer.vt = VT_I4;
      answer.lVal = std::atol(result_.c_str() + 4);
    } else if (result_ == "null") {
      answer.vt = VT_NULL;
    } else if (result_ == "array") {
      SAFEARRAYBOUND bound{2, 0};
      answer.vt = VT_ARRAY | VT_UI1;
      answer.parray = SafeArrayCreate(VT_UI1, 1, &bound);
    } else if (result_ == "fail") {
      return DISP_E_EXCEPTION;
    }
    if (result)
      *result = answer;
    else
      VariantClear(&answer);
    return S_OK;
  }

  std::string result_;
  bool needsParameters_;
};

// Logs the creation first, so a refused one shows in the log too.
HRESULT CreateStandIn(IUnknown** object) {
  std::string result = Environment("KESTU_SCRIPT_STANDIN_RESULT");
  Log("create");
  if (result == "refuse") return E_FAIL;
  *object = new ScriptStandIn(result, Environment("KESTU_SCRIPT_STANDIN_RUN") == "needs-parameters");
  return S_OK;
}

}  // namespace

// {6B1E1C2A-4F7D-4C86-9A52-3D0F8E7B1A02}, which the test prefix registers as "ScriptControl".
const com_server::ServedClass com_server::kServedClass = {
    {0x6B1E1C2A, 0x4F7D, 0x4C86, {0x9A, 0x52, 0x3D, 0x0F, 0x8E, 0x7B, 0x1A, 0x02}}, CreateStandIn};
