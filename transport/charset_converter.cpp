#include "transport/charset_converter.h"

#include "platform/com.h"

namespace {

namespace com = platform::com;

constexpr std::int32_t kByteMode = 1;
constexpr std::int32_t kTextMode = 2;

// One conversion, with COM initialised by the caller. Every step runs
// whatever the earlier ones achieved: a call on a missing object, or with a
// missing value, does nothing. The value read back is declared after the
// stream, so it is released first.
ByteArray ConvertThroughStream(const ByteArray& input, const char* sourceCharset, const char* targetCharset) {
  com::ComPtr<IDispatch> stream = com::CreateObject("Adodb.Stream");
  com::PutProperty(stream, L"Type", com::Variant::Int32(kByteMode));
  com::CallMethod(stream, L"Open");
  com::Variant bytes = com::Variant::ByteArray(input.data(), input.size());
  com::CallMethod(stream, L"Write", {&bytes});
  com::PutProperty(stream, L"Position", com::Variant::Int32(0));
  com::PutProperty(stream, L"Type", com::Variant::Int32(kTextMode));
  com::PutProperty(stream, L"Charset", com::Variant::AnsiText(sourceCharset));
  TextValue text = com::TextOfVariant(com::CallMethod(stream, L"ReadText"));
  com::CallMethod(stream, L"Close");
  com::CallMethod(stream, L"Open");
  com::PutProperty(stream, L"Charset", com::Variant::AnsiText(targetCharset));
  com::Variant wide = com::Variant::AnsiText(text);
  com::CallMethod(stream, L"WriteText", {&wide});
  com::PutProperty(stream, L"Position", com::Variant::Int32(0));
  com::PutProperty(stream, L"Type", com::Variant::Int32(kByteMode));
  com::Variant value = com::CallMethod(stream, L"Read");
  ByteArray result = com::BytesOfVariant(value);
  return result;
}

}  // namespace

ByteArray CharsetConverter(const ByteArray& input, const char* sourceCharset, const char* targetCharset) {
  // On the loading thread COM is initialised already (S_FALSE): the scope
  // then takes one more reference and gives it back. On a thread of the
  // multithreaded apartment it takes none and leaves that apartment alone.
  com::ApartmentScope apartment = com::ApartmentScope::EnterCom();
  return ConvertThroughStream(input, sourceCharset, targetCharset);
}
