// The stand-in stream component, driven late-bound the way the charset
// converter drives it, plus the calls the documented component refuses.
// Runs under scripts/wine-run, which registers the stand-in built beside
// this program under "ADODB.Stream"; the ANSI code page is GBK.
#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <string>
#include <vector>

#include "platform/com.h"

namespace com = platform::com;

namespace {

// The same id is used twice: the registered name must resolve to it, and DllGetClassObject must
// accept it as the class asked for. If the DLL's own class id changes, this copy has to change
// with it.
const CLSID kStandInClassId = {0x6B1E1C2A, 0x4F7D, 0x4C86, {0x9A, 0x52, 0x3D, 0x0F, 0x8E, 0x7B, 0x1A, 0x01}};

// The component's error numbers as HRESULTs (facility "control").
constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x800A0BB9);   // 3001
// The upper half, 0x800A, is the failure bit with facility 10, and the lower half is the error
// number: 0x0C93 is 12 * 256 + 147 = 3219. The cast is there because the literal has its top bit
// set and so is unsigned, while HRESULT is signed.
constexpr HRESULT kIllegalOperation = static_cast<HRESULT>(0x800A0C93);  // 3219
constexpr HRESULT kObjectClosed = static_cast<HRESULT>(0x800A0E78);      // 3704
constexpr HRESULT kObjectOpen = static_cast<HRESULT>(0x800A0E79);        // 3705

// The length goes along explicitly, so zero bytes inside the data survive. A caller that passes a
// plain literal still loses whatever follows a zero, because std::string is then built up to the
// terminator.
com::Variant BytesValue(const std::string& bytes) {
  return com::Variant::ByteArray(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string BytesOf(const com::Variant& value) {
  std::vector<std::uint8_t> bytes = com::BytesOfVariant(value);
  return std::string(bytes.begin(), bytes.end());
}

// Takes UTF-16 directly instead of narrow text, so a test can hand the component characters that
// GBK lacks, such as U+0E01. The BSTR gets its length from the string and not from a terminator.
com::Variant WideText(const std::wstring& text) {
  com::Variant value;
  VARIANT* raw = value.Receive();
  raw->vt = VT_BSTR;
  raw->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return value;
}

// Gives an empty string for anything that is not a BSTR, so Null and empty text look alike here.
// Tests that care about the difference check vt themselves.
std::wstring WideOf(const com::Variant& value) {
  const VARIANT& raw = value.Get();
  if (raw.vt != VT_BSTR || !raw.bstrVal) return std::wstring();
  return std::wstring(raw.bstrVal, SysStringLen(raw.bstrVal));
}

// VT_NULL is the Null value of script languages and differs from VT_EMPTY, the state of a variant
// that holds nothing.
com::Variant NullValue() {
  com::Variant value;
  value.Receive()->vt = VT_NULL;
  return value;
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // The loop variable must be unsigned: as a signed char 0xD6 would be negative and index before
  // the digit table. As written, 0xD6 >> 4 is 13 and 0xD6 & 15 is 6, giving "D6".
  for (unsigned char byte : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

// The converter's sequence: bytes in, text under `from`, bytes under `to`.
// COM is initialised and uninitialised around it, as the converter does.
std::string ConvertThroughStream(const std::string& input, const char* from, const char* to) {
  // The inner block that follows ends before CoUninitialize, so the stream and the variants are
  // released while COM is still up. Only the plain string result outlives it.
  CoInitialize(nullptr);
  std::string result;
  {
    com::ComPtr<IDispatch> stream = com::CreateObject("Adodb.Stream");
    // 1 is byte mode and 2 is text mode. A new stream starts in text mode, so the switch comes
    // before the bytes are written.
    com::PutProperty(stream, L"Type", com::Variant::Int32(1));
    com::CallMethod(stream, L"Open");
    com::Variant bytes = BytesValue(input);
    com::CallMethod(stream, L"Write", {&bytes});
    // Write leaves the position behind the last byte, for example at 2 after D6 D0. Type and
    // Charset can only be changed at position 0, so the rewind has to come before both.
    com::PutProperty(stream, L"Position", com::Variant::Int32(0));
    com::PutProperty(stream, L"Type", com::Variant::Int32(2));
    com::PutProperty(stream, L"Charset", com::Variant::AnsiText(from));
    std::string text = com::TextOfVariant(com::CallMethod(stream, L"ReadText"));
    // Closing and reopening empties the stream but keeps text mode, which is why Type is not set
    // again before WriteText. The empty stream also matters for the result, since WriteText puts a
    // byte order mark only at the start of an empty one.
    com::CallMethod(stream, L"Close");
    com::CallMethod(stream, L"Open");
    com::PutProperty(stream, L"Charset", com::Variant::AnsiText(to));
    // Between the two halves the text is a narrow string in the ANSI code page, so the conversion
    // is limited to what that code page can hold, whatever the two charsets are.
    com::Variant wide = com::Variant::AnsiText(text);
    com::CallMethod(stream, L"WriteText", {&wide});
    // Back to the start and to byte mode, so that Read returns the raw encoded bytes with the mark
    // included: D6 D0 from GBK to utf-8 comes out as EF BB BF E4 B8 AD.
    com::PutProperty(stream, L"Position", com::Variant::Int32(0));
    com::PutProperty(stream, L"Type", com::Variant::Int32(1));
    com::Variant value = com::CallMethod(stream, L"Read");
    result = BytesOf(value);
  }
  CoUninitialize();
  return result;
}

// One stream driven through IDispatch::Invoke directly, so that every
// HRESULT and the exception the component raises can be checked.
class DirectStream {
 public:
  // Needs COM initialised on the thread, which the fixture's SetUp does. The object may be missing
  // afterwards; Invoke then answers E_POINTER, so a test sees a failed call and not a crash.
  DirectStream() : object_(com::CreateObject("Adodb.Stream")) {}

  IDispatch* Get() const { return object_.Get(); }

  // A property put must name its single argument DISPID_PROPERTYPUT, as IDispatch requires. The
  // VARIANTARG is a shallow copy, so the string or array behind it still belongs to value and is
  // not cleared here.
  HRESULT Put(const wchar_t* name, const com::Variant& value) {
    VARIANTARG argument = value.Get();
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{&argument, &named, 1, 1};
    return Invoke(name, DISPATCH_PROPERTYPUT, &parameters, nullptr);
  }
  HRESULT Get(const wchar_t* name, com::Variant* value) {
    DISPPARAMS parameters{nullptr, nullptr, 0, 0};
    return Invoke(name, DISPATCH_PROPERTYGET, &parameters, value);
  }
  HRESULT Call(const wchar_t* name, std::initializer_list<const com::Variant*> arguments = {},
               com::Variant* result = nullptr) {
    // DISPPARAMS carries arguments last first, so the list is walked from its end: (a, b) is sent
    // as b, a. The copies are shallow and the caller's variants keep ownership for the length of
    // the call.
    std::vector<VARIANTARG> reversed;
    for (auto it = arguments.end(); it != arguments.begin();) reversed.push_back((*--it)->Get());
    DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return Invoke(name, DISPATCH_METHOD, &parameters, result);
  }

  // Shortcuts for set-up steps that must succeed.
  void MustPut(const wchar_t* name, const com::Variant& value) {
    // ASSERT_EQ returns only from this helper. After a failed set-up step the test is marked as
    // failed, but its body runs on, so later failures in the same test may be mere consequences.
    ASSERT_EQ(Put(name, value), S_OK) << Says(name);
  }
  void MustCall(const wchar_t* name, std::initializer_list<const com::Variant*> arguments = {}) {
    ASSERT_EQ(Call(name, arguments), S_OK) << Says(name);
  }
  // Insists on VT_I4 before the value is used, so a component that answered with another integer
  // type would be reported. The checks only record a failure; lVal is returned either way.
  std::int32_t Number(const wchar_t* name) {
    com::Variant value;
    EXPECT_EQ(Get(name, &value), S_OK) << Says(name);
    EXPECT_EQ(value.Get().vt, VT_I4) << Says(name);
    return value.Get().lVal;
  }
  // Read without a count takes everything from the current position to the end, so callers rewind
  // first if they want the whole content. It works in byte mode only.
  std::string ReadAll() {
    com::Variant value;
    EXPECT_EQ(Call(L"Read", {}, &value), S_OK) << Says(L"Read");
    return BytesOf(value);
  }

  // The error the last failed call raised.
  HRESULT raised() const { return raised_; }
  // Belongs to the most recent call alone, because Invoke clears it together with raised_ at its
  // start. Read both before calling another member.
  const std::wstring& description() const { return description_; }

 private:
  std::string Says(const wchar_t* name) const {
    return com::WideToAnsi(name) + ": " + com::WideToAnsi(description_);
  }

  // The one path to the component for Put, Get and Call. The name is looked up afresh for every
  // call, and a failed lookup is returned as it is, with nothing recorded in raised_.
  HRESULT Invoke(const wchar_t* name, WORD flags, DISPPARAMS* parameters, com::Variant* result) {
    raised_ = S_OK;
    description_.clear();
    if (!object_) return E_POINTER;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT found = object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(found)) return found;
    EXCEPINFO exception{};
    HRESULT outcome = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, parameters,
                                      result ? result->Receive() : nullptr, &exception, nullptr);
    // DISP_E_EXCEPTION only says that the member raised an error; the error itself is in scode.
    // Other failures, such as a wrong argument count, are told by the returned value and leave
    // raised_ at S_OK.
    if (outcome == DISP_E_EXCEPTION) {
      raised_ = exception.scode;
      if (exception.bstrDescription) description_ = exception.bstrDescription;
    }
    // The caller owns the strings in an EXCEPINFO, so they are freed here, after the description
    // has been copied. The structure was zeroed before the call and SysFreeString accepts null, so
    // this also holds when nothing was raised.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return outcome;
  }

  // Has to be released before COM is uninitialised. Streams are therefore locals of a test body,
  // which are gone by the time TearDown runs.
  com::ComPtr<IDispatch> object_;
  HRESULT raised_ = S_OK;
  std::wstring description_;
};

// Keeps COM initialised around the tests that hold a stream directly. The conversion tests do
// without this fixture, because the function they call sets COM up and takes it down itself.
class StreamStandIn : public ::testing::Test {
 protected:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(StreamStandIn, IsTheObjectBehindTheProgrammaticIdentifier) {
  CLSID classId{};
  ASSERT_EQ(CLSIDFromProgID(L"Adodb.Stream", &classId), S_OK);
  EXPECT_TRUE(IsEqualCLSID(classId, kStandInClassId));

  com::ComPtr<IDispatch> stream = com::CreateObject("Adodb.Stream");
  ASSERT_TRUE(stream);
  // The object's code lives in the stand-in's DLL, not in Wine's own component.
  HMODULE module = nullptr;
  // The first word of a COM object points to its function table, which lies in the image of the
  // DLL that implements it. Passing that address finds the module; the reference count is left
  // alone, so no FreeLibrary is due.
  ASSERT_TRUE(GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      *reinterpret_cast<LPCWSTR*>(stream.Get()), &module));
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring file(path);
  // If the path had no separator, find_last_of would give npos, and npos + 1 wraps to 0, which
  // keeps the whole name.
  file = file.substr(file.find_last_of(L"\\/") + 1);
  for (auto& c : file) c = static_cast<wchar_t>(std::towlower(c));
  EXPECT_EQ(file, L"kestu-stream-standin.dll");

  // Starts at 99 so that a call which returns S_OK without writing the count is noticed. Zero
  // means that the object offers no type information and has to be driven by name.
  UINT typeInfos = 99;
  EXPECT_EQ(stream->GetTypeInfoCount(&typeInfos), S_OK);
  EXPECT_EQ(typeInfos, 0u);
}

TEST(StreamConversion, GivesTheConverterItsResults) {
  struct Case {
    const char* what;
    std::string input;
    const char* from;
    const char* to;
    std::string expected;
  } cases[] = {
      {"zhong GBK to utf-8", "\xD6\xD0", "GBK", "utf-8", "\xEF\xBB\xBF\xE4\xB8\xAD"},
      {"zhong back with the mark", "\xEF\xBB\xBF\xE4\xB8\xAD", "utf-8", "GBK", "\xD6\xD0"},
      {"zhong back without the mark", "\xE4\xB8\xAD", "utf-8", "gbk", "\xD6\xD0"},
      {"ASCII utf-8 to gbk", "Key 123,!~", "utf-8", "gbk", "Key 123,!~"},
      {"ASCII GBK to utf-8", "Key 123,!~", "GBK", "utf-8", "\xEF\xBB\xBFKey 123,!~"},
      // 你好，世界 with a full-width comma.
      {"longer GBK text", "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7", "GBK", "utf-8",
       "\xEF\xBB\xBF\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C"},
      // Thai ko kai (U+0E01) is not in GBK.
      {"character outside GBK", "\xE0\xB8\x81", "utf-8", "gbk", "?"},
      {"outside GBK amid others", "a\xE0\xB8\x81\xE4\xB8\xAD", "utf-8", "gbk", "a?\xD6\xD0"},
      {"charset names in any case", "\xD6\xD0", "Gbk", "UTF-8", "\xEF\xBB\xBF\xE4\xB8\xAD"},
      {"gb2312 names the same set", "\xE4\xB8\xAD", "Utf-8", "GB2312", "\xD6\xD0"},
      {"ASCII through us-ascii", "plain", "us-ascii", "US-ASCII", "plain"},
      {"empty text to utf-8 is the mark", "", "GBK", "utf-8", "\xEF\xBB\xBF"},
      {"empty text to gbk is empty", "", "utf-8", "gbk", ""},
  };
  // Compared as hex so that a failure shows bytes and not unreadable text. In the mixed case the
  // seven input bytes are three characters, and only the middle one becomes a question mark: 61 3F
  // D6 D0.
  for (const auto& c : cases)
    EXPECT_EQ(Hex(ConvertThroughStream(c.input, c.from, c.to)), Hex(c.expected)) << c.what;
}

TEST(StreamConversion, RepeatsOnOneThreadWithComSetUpEachTime) {
  for (int round = 0; round < 200; ++round) {
    ASSERT_EQ(Hex(ConvertThroughStream("\xD6\xD0", "GBK", "utf-8")), "EF BB BF E4 B8 AD")
        << "round " << round;
    ASSERT_EQ(Hex(ConvertThroughStream("\xEF\xBB\xBF\xE4\xB8\xAD", "utf-8", "GBK")), "D6 D0")
        << "round " << round;
  }
}

TEST_F(StreamStandIn, MemberNamesIgnoreCase) {
  DirectStream stream;
  ASSERT_TRUE(stream.Get());
  for (auto group : {std::vector<const wchar_t*>{L"Type", L"type", L"TYPE"},
                     std::vector<const wchar_t*>{L"ReadText", L"readtext", L"READTEXT", L"rEaDtExT"},
                     std::vector<const wchar_t*>{L"EOS", L"eos", L"Eos"}}) {
    // DISPID_UNKNOWN stands for "no spelling seen yet". That works because the assertion below
    // stops the test unless the name was found, so the first spelling sets the id that the others
    // must match.
    DISPID first = DISPID_UNKNOWN;
    for (const wchar_t* name : group) {
      LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
      DISPID id = DISPID_UNKNOWN;
      ASSERT_EQ(stream.Get()->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK)
          << com::WideToAnsi(name);
      if (first == DISPID_UNKNOWN) first = id;
      EXPECT_EQ(id, first) << com::WideToAnsi(name);
    }
  }
  // And the whole byte round trip under other spellings.
  stream.MustPut(L"TYPE", com::Variant::Int32(1));
  stream.MustCall(L"open");
  com::Variant bytes = BytesValue("abc");
  stream.MustCall(L"WRITE", {&bytes});
  stream.MustPut(L"position", com::Variant::Int32(0));
  EXPECT_EQ(stream.ReadAll(), "abc");

  LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"Nonsense")};
  // Starts at 0, not at DISPID_UNKNOWN, so that the last check proves the component wrote the id
  // even though the lookup failed.
  DISPID id = 0;
  EXPECT_EQ(stream.Get()->GetIDsOfNames(IID_NULL, unknown, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST_F(StreamStandIn, StartsClosedInTextModeUnderUnicode) {
  DirectStream stream;
  // State, Type and Charset can be read while the stream is closed, whereas Position, Size and EOS
  // are refused until Open.
  EXPECT_EQ(stream.Number(L"State"), 0);
  EXPECT_EQ(stream.Number(L"Type"), 2);
  com::Variant charset;
  EXPECT_EQ(stream.Get(L"Charset", &charset), S_OK);
  EXPECT_EQ(WideOf(charset), L"Unicode");
  stream.MustCall(L"Open");
  EXPECT_EQ(stream.Number(L"State"), 1);
  EXPECT_EQ(stream.Number(L"Size"), 0);
  EXPECT_EQ(stream.Number(L"Position"), 0);
}

TEST_F(StreamStandIn, ReadReturnsByteArraysAndNullAtTheEnd) {
  DirectStream stream;
  stream.MustPut(L"Type", com::Variant::Int32(1));
  stream.MustCall(L"Open");
  // The length 7 is given because the data holds a zero byte; without it the string would end
  // after "ab". The zero then opens the second part read, which shows that Read goes by length.
  com::Variant bytes = BytesValue(std::string("ab\0cdef", 7));
  stream.MustCall(L"Write", {&bytes});
  EXPECT_EQ(stream.Number(L"Position"), 7);
  EXPECT_EQ(stream.Number(L"Size"), 7);
  stream.MustPut(L"Position", com::Variant::Int32(0));

  com::Variant two = com::Variant::Int32(2), part;
  ASSERT_EQ(stream.Call(L"Read", {&two}, &part), S_OK);
  EXPECT_EQ(part.Get().vt, VT_ARRAY | VT_UI1);
  EXPECT_EQ(SafeArrayGetDim(part.Get().parray), 1u);
  EXPECT_EQ(BytesOf(part), "ab");
  EXPECT_EQ(stream.Number(L"Position"), 2);

  com::Variant rest;
  ASSERT_EQ(stream.Call(L"Read", {}, &rest), S_OK);
  EXPECT_EQ(rest.Get().vt, VT_ARRAY | VT_UI1);
  EXPECT_EQ(BytesOf(rest), std::string("\0cdef", 5));

  // With no bytes left Read succeeds and gives Null, not an empty array, so a reader has to check
  // the type before it treats the value as an array.
  com::Variant atEnd, endFlag;
  ASSERT_EQ(stream.Call(L"Read", {}, &atEnd), S_OK);
  EXPECT_EQ(atEnd.Get().vt, VT_NULL);
  ASSERT_EQ(stream.Get(L"EOS", &endFlag), S_OK);
  EXPECT_EQ(endFlag.Get().vt, VT_BOOL);
  EXPECT_EQ(endFlag.Get().boolVal, VARIANT_TRUE);
}

TEST_F(StreamStandIn, WriteOverwritesAtThePositionAndKeepsTheRest) {
  DirectStream stream;
  stream.MustPut(L"Type", com::Variant::Int32(1));
  stream.MustCall(L"Open");
  com::Variant first = BytesValue("abcdef"), second = BytesValue("XY");
  stream.MustCall(L"Write", {&first});
  stream.MustPut(L"Position", com::Variant::Int32(2));
  // Two bytes written at position 2 replace "cd" and move the position to 4. The size stays 6,
  // since the write ends inside the content.
  stream.MustCall(L"Write", {&second});
  EXPECT_EQ(stream.Number(L"Position"), 4);
  EXPECT_EQ(stream.Number(L"Size"), 6);
  stream.MustPut(L"Position", com::Variant::Int32(0));
  EXPECT_EQ(stream.ReadAll(), "abXYef");

  // SetEOS cuts the stream at the position.
  stream.MustPut(L"Position", com::Variant::Int32(3));
  stream.MustCall(L"SetEOS");
  EXPECT_EQ(stream.Number(L"Size"), 3);

  // A position past the end extends the stream with zero bytes.
  stream.MustPut(L"Position", com::Variant::Int32(5));
  EXPECT_EQ(stream.Number(L"Size"), 5);
  stream.MustPut(L"Position", com::Variant::Int32(0));
  EXPECT_EQ(stream.ReadAll(), std::string("abX\0\0", 5));
}

// Script engines pass variables by reference; the values behind count.
TEST_F(StreamStandIn, TakesArgumentsByReference) {
  DirectStream stream;
  // The variant holds only the address of this variable, so it has to live until the put has been
  // made.
  LONG binary = 1;
  com::Variant typeByReference;
  VARIANT* typeRaw = typeByReference.Receive();
  typeRaw->vt = VT_BYREF | VT_I4;
  typeRaw->plVal = &binary;
  stream.MustPut(L"Type", typeByReference);
  EXPECT_EQ(stream.Number(L"Type"), 1);

  stream.MustCall(L"Open");
  com::Variant bytes = BytesValue("\x01\x02\xFF");
  com::Variant arrayByReference;
  VARIANT* raw = arrayByReference.Receive();
  raw->vt = VT_BYREF | VT_ARRAY | VT_UI1;
  // Points at the array that bytes owns. Clearing a VT_BYREF variant does not free its target, so
  // the array is destroyed once, by bytes, which must outlive the call.
  raw->pparray = const_cast<SAFEARRAY**>(&bytes.Get().parray);
  stream.MustCall(L"Write", {&arrayByReference});
  stream.MustPut(L"Position", com::Variant::Int32(0));
  EXPECT_EQ(Hex(stream.ReadAll()), "01 02 FF");

  // Reading moved the position to the end, where a change of Type or Charset is refused, so the
  // stream is rewound before both.
  stream.MustPut(L"Position", com::Variant::Int32(0));
  stream.MustPut(L"Type", com::Variant::Int32(2));
  com::Variant name = com::Variant::AnsiText("utf-8");
  com::Variant nameByReference;
  VARIANT* nameRaw = nameByReference.Receive();
  nameRaw->vt = VT_BYREF | VT_BSTR;
  nameRaw->pbstrVal = const_cast<BSTR*>(&name.Get().bstrVal);
  stream.MustPut(L"Charset", nameByReference);
  com::Variant charset;
  EXPECT_EQ(stream.Get(L"Charset", &charset), S_OK);
  EXPECT_EQ(WideOf(charset), L"utf-8");
}

TEST_F(StreamStandIn, WriteTextPutsTheMarkOnlyIntoAnEmptyStream) {
  struct Case {
    const char* charset;
    std::wstring first, second;
    // The bytes left after both writes, as Hex prints them. For unicode the mark FF FE comes once,
    // followed by 2D 4E and 61 00 in little-endian order; 3F is the question mark put in for a
    // character the charset lacks.
    std::string expected;
  } cases[] = {
      {"utf-8", L"\x4E2D", L"a", "EF BB BF E4 B8 AD 61"},
      {"unicode", L"\x4E2D", L"a", "FF FE 2D 4E 61 00"},
      {"GBK", L"\x4E2D", L"a", "D6 D0 61"},
      {"us-ascii", L"\x4E2D", L"a", "3F 61"},
      {"gbk", L"\x0E01", L"\x4E2D", "3F D6 D0"},
  };
  for (const auto& c : cases) {
    DirectStream stream;
    stream.MustPut(L"Charset", com::Variant::AnsiText(c.charset));
    stream.MustCall(L"Open");
    com::Variant first = WideText(c.first), second = WideText(c.second);
    stream.MustCall(L"WriteText", {&first});
    stream.MustCall(L"WriteText", {&second});
    stream.MustPut(L"Position", com::Variant::Int32(0));
    stream.MustPut(L"Type", com::Variant::Int32(1));
    EXPECT_EQ(Hex(stream.ReadAll()), c.expected) << c.charset;
  }
}

TEST_F(StreamStandIn, ReadTextSkipsOnlyAMarkAtTheStart) {
  struct Case {
    const char* charset;
    std::string bytes;
    // In the second case the mark stands after a letter and so comes back as the character U+FEFF.
    // The b is written as \x62 because a hex escape takes in as many hex digits as follow, and a
    // plain b would be read as part of it.
    std::wstring expected;
  } cases[] = {
      {"utf-8", "\xEF\xBB\xBF\xE4\xB8\xAD", L"\x4E2D"},
      {"utf-8", "a\xEF\xBB\xBF\x62", L"a\xFEFF\x62"},  // a, the mark, b
      {"unicode", "\xFF\xFE\x2D\x4E", L"\x4E2D"},
      {"gbk", "\xD6\xD0", L"\x4E2D"},
  };
  for (const auto& c : cases) {
    DirectStream stream;
    stream.MustPut(L"Type", com::Variant::Int32(1));
    stream.MustCall(L"Open");
    com::Variant bytes = BytesValue(c.bytes);
    stream.MustCall(L"Write", {&bytes});
    stream.MustPut(L"Position", com::Variant::Int32(0));
    stream.MustPut(L"Type", com::Variant::Int32(2));
    stream.MustPut(L"Charset", com::Variant::AnsiText(c.charset));
    com::Variant text;
    ASSERT_EQ(stream.Call(L"ReadText", {}, &text), S_OK) << c.charset;
    EXPECT_EQ(text.Get().vt, VT_BSTR);
    EXPECT_TRUE(WideOf(text) == c.expected) << c.charset << " " << Hex(c.bytes);
    // A skipped mark still counts as read: in the first case three bytes of mark and three of text
    // leave the position at 6.
    EXPECT_EQ(stream.Number(L"Position"), static_cast<std::int32_t>(c.bytes.size()));
  }
}

TEST_F(StreamStandIn, ReadTextCountsCharactersAndEndsInNull) {
  DirectStream stream;
  stream.MustPut(L"Charset", com::Variant::AnsiText("gbk"));
  stream.MustCall(L"Open");
  // The a is written as \x61 since a plain a would be taken as a fifth hex digit of the escape
  // before it.
  com::Variant text = WideText(L"\x4E2D\x61\x6587");  // 中a文
  stream.MustCall(L"WriteText", {&text});
  stream.MustPut(L"Position", com::Variant::Int32(0));

  // The count is in characters while the position is in bytes. Two characters are one double-byte
  // and one single-byte in GBK, so the position afterwards is 3, and the last character fills the
  // remaining two bytes.
  com::Variant two = com::Variant::Int32(2), head, tail, none;
  ASSERT_EQ(stream.Call(L"ReadText", {&two}, &head), S_OK);
  EXPECT_TRUE(WideOf(head) == L"\x4E2D\x61");
  EXPECT_EQ(stream.Number(L"Position"), 3);
  ASSERT_EQ(stream.Call(L"ReadText", {}, &tail), S_OK);
  EXPECT_TRUE(WideOf(tail) == L"\x6587");
  ASSERT_EQ(stream.Call(L"ReadText", {}, &none), S_OK);
  EXPECT_EQ(none.Get().vt, VT_NULL);
}

TEST_F(StreamStandIn, CloseDiscardsTheContentButKeepsTypeAndCharset) {
  DirectStream stream;
  stream.MustCall(L"Open");
  // Differs from the initial "Unicode", so finding it again after the reopening shows that it was
  // kept and not reset.
  stream.MustPut(L"Charset", com::Variant::AnsiText("utf-8"));
  com::Variant text = WideText(L"abc");
  stream.MustCall(L"WriteText", {&text});
  stream.MustCall(L"Close");
  EXPECT_EQ(stream.Number(L"State"), 0);
  stream.MustCall(L"Open");
  EXPECT_EQ(stream.Number(L"Size"), 0);
  EXPECT_EQ(stream.Number(L"Type"), 2);
  com::Variant charset;
  EXPECT_EQ(stream.Get(L"Charset", &charset), S_OK);
  EXPECT_EQ(WideOf(charset), L"utf-8");
}

TEST_F(StreamStandIn, EachObjectHasItsOwnState) {
  // Both objects exist at the same time, so content or settings held in common by the DLL would
  // show up in the untouched one.
  DirectStream one, other;
  one.MustPut(L"Type", com::Variant::Int32(1));
  one.MustCall(L"Open");
  com::Variant bytes = BytesValue("xyz");
  one.MustCall(L"Write", {&bytes});
  EXPECT_EQ(other.Number(L"State"), 0);
  EXPECT_EQ(other.Number(L"Type"), 2);
  other.MustCall(L"Open");
  EXPECT_EQ(other.Number(L"Size"), 0);
  EXPECT_EQ(one.Number(L"Size"), 3);
}

// A call the component refuses, after a set-up that brings the stream into
// the state that matters.
struct Refusal {
  const char* what;
  std::function<void(DirectStream&)> setUp;
  // Returns what Invoke returned, which is DISP_E_EXCEPTION in every case of the table; expected
  // is compared with the error the component raised.
  std::function<HRESULT(DirectStream&)> call;
  HRESULT expected;
};

// Leaves the position at the end of the bytes. Some refusal cases count on that: after "ab" it is
// 2, so a change of Type or Charset is refused.
void OpenBytes(DirectStream& stream, const std::string& bytes) {
  stream.MustPut(L"Type", com::Variant::Int32(1));
  stream.MustCall(L"Open");
  com::Variant value = BytesValue(bytes);
  stream.MustCall(L"Write", {&value});
}

TEST_F(StreamStandIn, RefusesWhatTheComponentRefuses) {
  auto nothing = [](DirectStream&) {};
  auto open = [](DirectStream& s) { s.MustCall(L"Open"); };
  auto openBinary = [](DirectStream& s) {
    s.MustPut(L"Type", com::Variant::Int32(1));
    s.MustCall(L"Open");
  };
  // Bytes in a text stream, at position 0.
  auto textWithBytes = [](DirectStream& s) {
    OpenBytes(s, "ab");
    s.MustPut(L"Position", com::Variant::Int32(0));
    s.MustPut(L"Type", com::Variant::Int32(2));
  };
  auto get = [](const wchar_t* name) {
    return [name](DirectStream& s) {
      com::Variant value;
      return s.Get(name, &value);
    };
  };
  // Takes a function that makes the value, not the value itself, so the variant is created when
  // the case runs and lives only for that call.
  auto put = [](const wchar_t* name, std::function<com::Variant()> value) {
    return [name, value](DirectStream& s) { return s.Put(name, value()); };
  };
  // Without an argument function the member is called with no arguments at all, which differs from
  // passing Null; the case "Write of Null" needs the latter.
  auto call = [](const wchar_t* name, std::function<com::Variant()> argument = nullptr) {
    return [name, argument](DirectStream& s) {
      if (!argument) return s.Call(name);
      com::Variant value = argument();
      return s.Call(name, {&value});
    };
  };
  auto number = [](std::int32_t n) { return [n] { return com::Variant::Int32(n); }; };
  auto text = [](const char* t) { return [t] { return com::Variant::AnsiText(t); }; };
  auto bytes = [](const char* b) { return [b] { return BytesValue(b); }; };
  auto null = [] { return NullValue(); };
  auto longs = [] {
    com::Variant value;
    VARIANT* raw = value.Receive();
    raw->vt = VT_ARRAY | VT_I4;
    // A one-dimensional array as Write expects, but with the wrong element type. The next helper
    // is the reverse: byte elements, but two dimensions of two.
    raw->parray = SafeArrayCreateVector(VT_I4, 0, 2);
    return value;
  };
  auto square = [] {
    com::Variant value;
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    VARIANT* raw = value.Receive();
    raw->vt = VT_ARRAY | VT_UI1;
    raw->parray = SafeArrayCreate(VT_UI1, 2, bounds);
    return value;
  };

  const Refusal refusals[] = {
      {"Position of a closed stream", nothing, get(L"Position"), kObjectClosed},
      {"Position put on a closed stream", nothing, put(L"Position", number(0)), kObjectClosed},
      {"Size of a closed stream", nothing, get(L"Size"), kObjectClosed},
      {"EOS of a closed stream", nothing, get(L"EOS"), kObjectClosed},
      {"Close of a closed stream", nothing, call(L"Close"), kObjectClosed},
      {"Write to a closed stream", nothing, call(L"Write", bytes("a")), kObjectClosed},
      {"Read from a closed stream", nothing, call(L"Read"), kObjectClosed},
      {"ReadText from a closed stream", nothing, call(L"ReadText"), kObjectClosed},
      {"WriteText to a closed stream", nothing, call(L"WriteText", text("a")), kObjectClosed},
      {"SetEOS of a closed stream", nothing, call(L"SetEOS"), kObjectClosed},
      {"Open of an open stream", open, call(L"Open"), kObjectOpen},
      {"Read in text mode", textWithBytes, call(L"Read"), kIllegalOperation},
      {"Write into a text stream with content", textWithBytes, call(L"Write", bytes("c")), kIllegalOperation},
      {"ReadText in byte mode",
       [](DirectStream& s) {
         OpenBytes(s, "ab");
         // Rewound to the start, so that bytes are waiting to be read and the mode is the only
         // ground for refusing.
         s.MustPut(L"Position", com::Variant::Int32(0));
       },
       call(L"ReadText"), kIllegalOperation},
      {"WriteText in byte mode", openBinary, call(L"WriteText", text("a")), kIllegalOperation},
      {"Type change away from position 0", [](DirectStream& s) { OpenBytes(s, "ab"); },
       put(L"Type", number(2)), kIllegalOperation},
      {"Charset change away from position 0", [](DirectStream& s) { OpenBytes(s, "ab"); },
       put(L"Charset", text("utf-8")), kIllegalOperation},
      {"unknown charset", open, put(L"Charset", text("no-such-set")), kInvalidArgument},
      {"empty charset name", nothing, put(L"Charset", text("")), kInvalidArgument},
      {"charset name with a trailing space", open, put(L"Charset", text("utf-8 ")), kInvalidArgument},
      {"Type outside 1 and 2", open, put(L"Type", number(3)), kInvalidArgument},
      {"negative Position", open, put(L"Position", number(-1)), kInvalidArgument},
      {"Write of a text", openBinary, call(L"Write", text("abc")), kInvalidArgument},
      {"Write of Null", openBinary, call(L"Write", null), kInvalidArgument},
      {"Write of an array of Longs", openBinary, call(L"Write", longs), kInvalidArgument},
      {"Write of a two-dimensional array", openBinary, call(L"Write", square), kInvalidArgument},
      {"WriteText of Null", open, call(L"WriteText", null), kInvalidArgument},
      {"Read of a negative count", openBinary, call(L"Read", number(-5)), kInvalidArgument},
  };
  for (const auto& r : refusals) {
    // Each case gets a new stream, so the state that one set-up or refused call leaves behind
    // cannot influence the next.
    DirectStream stream;
    ASSERT_TRUE(stream.Get());
    r.setUp(stream);
    EXPECT_EQ(r.call(stream), DISP_E_EXCEPTION) << r.what;
    EXPECT_EQ(stream.raised(), r.expected) << r.what;
    EXPECT_FALSE(stream.description().empty()) << r.what;
  }
}

TEST_F(StreamStandIn, ARefusedCallChangesNothing) {
  DirectStream stream;
  OpenBytes(stream, "ab");
  EXPECT_EQ(stream.Put(L"Type", com::Variant::Int32(2)), DISP_E_EXCEPTION);
  EXPECT_EQ(stream.Number(L"Type"), 1);
  EXPECT_EQ(stream.Number(L"Position"), 2);

  // At position 0 a charset change is allowed in itself, so the refusal that follows is due to the
  // unknown name alone.
  stream.MustPut(L"Position", com::Variant::Int32(0));
  EXPECT_EQ(stream.Put(L"Charset", com::Variant::AnsiText("klingon")), DISP_E_EXCEPTION);
  com::Variant charset;
  EXPECT_EQ(stream.Get(L"Charset", &charset), S_OK);
  EXPECT_EQ(WideOf(charset), L"Unicode");

  stream.MustPut(L"Type", com::Variant::Int32(2));
  com::Variant more = BytesValue("cd");
  EXPECT_EQ(stream.Call(L"Write", {&more}), DISP_E_EXCEPTION);
  EXPECT_EQ(stream.Number(L"Size"), 2);
  EXPECT_EQ(stream.Number(L"Type"), 2);
}

// KESTU_STREAM_STANDIN_FAIL, read when an object is made, makes that one
// member refuse; objects made before or after without it are not affected.
TEST_F(StreamStandIn, TheFailSwitchRefusesOneMemberOfNewObjects) {
  DirectStream before;
  ASSERT_TRUE(SetEnvironmentVariableW(L"KESTU_STREAM_STANDIN_FAIL", L"read"));
  DirectStream failing;
  // Removed right after the one object is made, so neither the next object nor later tests in this
  // process pick it up.
  SetEnvironmentVariableW(L"KESTU_STREAM_STANDIN_FAIL", nullptr);
  DirectStream after;
  for (DirectStream* stream : {&before, &failing, &after}) OpenBytes(*stream, "abc");

  // Position 1 lies inside the three bytes, so a Read would normally succeed here, and a position
  // that moved in spite of the refusal would be seen.
  failing.MustPut(L"Position", com::Variant::Int32(1));
  com::Variant value;
  EXPECT_EQ(failing.Call(L"Read", {}, &value), DISP_E_EXCEPTION);
  EXPECT_EQ(failing.raised(), kIllegalOperation);
  EXPECT_EQ(value.Get().vt, VT_EMPTY);
  EXPECT_EQ(failing.Number(L"Position"), 1) << "the refused Read moved the position";
  EXPECT_EQ(failing.Number(L"Size"), 3);

  for (DirectStream* stream : {&before, &after}) {
    stream->MustPut(L"Position", com::Variant::Int32(1));
    EXPECT_EQ(stream->ReadAll(), "bc");
  }
}

TEST_F(StreamStandIn, RejectsMalformedCallsWithDispatchErrors) {
  DirectStream stream;
  stream.MustCall(L"Open");
  com::Variant extra = com::Variant::Int32(1), size = com::Variant::Int32(5);
  // These mistakes concern the call itself and not the state of the stream, so they come back as
  // the result of Invoke and not as a raised exception. Size can be read but has no put, hence the
  // member is not found for that kind of access.
  EXPECT_EQ(stream.Call(L"Write"), DISP_E_PARAMNOTOPTIONAL);
  EXPECT_EQ(stream.Call(L"Close", {&extra}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(stream.Put(L"Size", size), DISP_E_MEMBERNOTFOUND);

  EXCEPINFO exception{};
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // Goes to the object directly, because DirectStream finds ids by name and could not send one
  // that belongs to no member.
  EXPECT_EQ(stream.Get()->Invoke(999, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                                 &exception, nullptr),
            DISP_E_MEMBERNOTFOUND);

  // Without an EXCEPINFO to fill, the component's own error comes back.
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"Open")};
  DISPID open = DISPID_UNKNOWN;
  ASSERT_EQ(stream.Get()->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &open), S_OK);
  // The stream was opened at the top of the test, so a second Open is refused. With no place for
  // the details, the result is the error number itself and not DISP_E_EXCEPTION.
  EXPECT_EQ(stream.Get()->Invoke(open, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                                 nullptr, nullptr),
            kObjectOpen);
}

// The server's own entry points, reached directly: reference counts decide
// whether the DLL may be unloaded.
TEST(StreamServer, MayUnloadOnlyWithoutObjectsOrLocks) {
  HMODULE module = LoadLibraryW(L"kestu-stream-standin.dll");
  ASSERT_TRUE(module);
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
  // Through void* : the exports' real types are not FARPROC's.
  auto getClassObject =
      reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  auto canUnloadNow =
      reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  ASSERT_TRUE(getClassObject);
  ASSERT_TRUE(canUnloadNow);
  // Holds only if the streams of earlier tests in this process have been released, since the count
  // belongs to the DLL and not to a test.
  EXPECT_EQ(canUnloadNow(), S_OK);

  com::ComPtr<IClassFactory> factory;
  // An interface id serves as a class id the DLL does not offer. The failed call must leave the
  // pointer fit for the proper request that follows.
  EXPECT_EQ(getClassObject(IID_IDispatch, IID_IClassFactory, reinterpret_cast<void**>(factory.Receive())),
            CLASS_E_CLASSNOTAVAILABLE);
  ASSERT_EQ(getClassObject(kStandInClassId, IID_IClassFactory, reinterpret_cast<void**>(factory.Receive())),
            S_OK);
  ASSERT_TRUE(factory);

  {
    com::ComPtr<IDispatch> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(object.Receive())),
              S_OK);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    // CreateInstance handed out one reference, so AddRef gives 2 and Release goes back to 1. The
    // pair must stay balanced, or the object would outlive the block or die inside it.
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    com::ComPtr<IUnknown> unknown = object.As<IUnknown>();
    EXPECT_TRUE(unknown);
    unknown.Reset();
    EXPECT_FALSE(object.As<IStream>());
  }
  // The factory is still held at this point, so the server counts stream objects and locks but not
  // a reference to its factory.
  EXPECT_EQ(canUnloadNow(), S_OK);

  com::ComPtr<IDispatch> refused;
  // The factory merely serves as a non-null outer object. IUnknown is the interface COM demands
  // when aggregating, so the refusal can only concern aggregation itself.
  EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory.Get()), IID_IUnknown,
                                    reinterpret_cast<void**>(refused.Receive())),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IStream, reinterpret_cast<void**>(refused.Receive())),
            E_NOINTERFACE);
  EXPECT_FALSE(refused);
  // A stream made for the refused IStream request must have been destroyed again; a leaked one
  // would keep the count up and give S_FALSE here.
  EXPECT_EQ(canUnloadNow(), S_OK);

  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(canUnloadNow(), S_OK);
  // The factory's code lies in the DLL, so it is released before FreeLibrary. Left to its
  // destructor, the release could call into code that is no longer mapped.
  factory.Reset();
  FreeLibrary(module);
}

}  // namespace
