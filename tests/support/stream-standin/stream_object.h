#pragma once
// The stream object as automation sees it: IDispatch bound late by member
// name (no type library), over one MemoryStream.
//
// For the failure paths of the stream's users: when an object is created,
// the environment variable KESTU_STREAM_STANDIN_FAIL may name one member
// (in any case, "Read" for instance); every call of that member is then
// refused with the component's "not allowed" error, and nothing changes.
#include <oaidl.h>
#include <windows.h>

#include "tests/support/com-server/in_process_server.h"
#include "tests/support/stream-standin/memory_stream.h"

namespace stream_standin {

class StreamObject final : public com_server::DispatchObject {
 public:
  // A new object with one reference, or null when memory runs out.
  static StreamObject* Create();

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

 private:
  StreamObject() = default;
  ~StreamObject() override = default;

  MemoryStream stream_;
  DISPID failingMember_ = DISPID_UNKNOWN;
};

}  // namespace stream_standin
