// The class this DLL serves: {6B1E1C2A-4F7D-4C86-9A52-3D0F8E7B1A01}, which
// the test prefix registers as "ADODB.Stream".
#include "tests/support/com-server/in_process_server.h"
#include "tests/support/stream-standin/stream_object.h"

namespace {

HRESULT CreateStream(IUnknown** object) {
  stream_standin::StreamObject* stream = stream_standin::StreamObject::Create();
  if (!stream) return E_OUTOFMEMORY;
  *object = stream;
  return S_OK;
}

}  // namespace

const com_server::ServedClass com_server::kServedClass = {
    {0x6B1E1C2A, 0x4F7D, 0x4C86, {0x9A, 0x52, 0x3D, 0x0F, 0x8E, 0x7B, 0x1A, 0x01}}, CreateStream};
