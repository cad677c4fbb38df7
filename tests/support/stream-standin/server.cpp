// The in-process server: its class factory and the two entry points COM
// calls. The factory is static; live objects and LockServer calls keep the
// DLL loaded.
#include <objbase.h>
#include <windows.h>

#include "tests/support/stream-standin/server.h"
#include "tests/support/stream-standin/stream_object.h"

namespace stream_standin {

const CLSID kStreamClassId = {0x6B1E1C2A, 0x4F7D, 0x4C86, {0x9A, 0x52, 0x3D, 0x0F, 0x8E, 0x7B, 0x1A, 0x01}};

namespace {

// Both counts change only through interlocked operations, since COM may call in from several
// threads.
LONG liveObjects = 0;
LONG serverLocks = 0;

class StreamFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is a static object and is never deleted, so its reference counts are fixed values
  // that nothing relies on.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    StreamObject* stream = StreamObject::Create();
    if (!stream) return E_OUTOFMEMORY;
    HRESULT result = stream->QueryInterface(iid, object);
    // Create hands over one reference and a successful QueryInterface adds the caller's own.
    // Releasing the first leaves the caller as sole owner, or lets the object go if the interface
    // was refused.
    stream->Release();
    return result;
  }
  // Each lock must be matched by an unlock, or the count stays above zero and the DLL stays
  // loaded.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      InterlockedIncrement(&serverLocks);
    else
      InterlockedDecrement(&serverLocks);
    return S_OK;
  }
};

StreamFactory factory;

}  // namespace

void ObjectCreated() { InterlockedIncrement(&liveObjects); }
void ObjectDestroyed() { InterlockedDecrement(&liveObjects); }

}  // namespace stream_standin

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(classId, stream_standin::kStreamClassId)) return CLASS_E_CLASSNOTAVAILABLE;
  // QueryInterface clears the pointer again and refuses an interface other than IUnknown or
  // IClassFactory.
  return stream_standin::factory.QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow() {
  // One live object or one outstanding lock is enough to give S_FALSE.
  return stream_standin::liveObjects == 0 && stream_standin::serverLocks == 0 ? S_OK : S_FALSE;
}
