/*
 * Serves one COM class from a DLL. A client's request enters at DllGetClassObject, which hands out
 * the single static factory; its CreateInstance calls kServedClass.create and asks the new object
 * for the wanted interface. Objects derived from DispatchObject count their own references, while
 * two module-wide counters, changed with interlocked calls, tell DllCanUnloadNow whether the DLL
 * is still in use.
 */
#include "tests/support/com-server/in_process_server.h"

#include <objbase.h>

namespace com_server {

namespace {

LONG liveObjects = 0;
LONG serverLocks = 0;

// Static, so its references are not counted; live objects and LockServer
// calls decide unloading.
class Factory final : public IClassFactory {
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
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    IUnknown* created = nullptr;
    HRESULT status = kServedClass.create(&created);
    if (FAILED(status)) return status;
    status = created->QueryInterface(iid, object);
    // Gives up the reference that create handed over. After a successful QueryInterface the
    // caller's own reference keeps the object alive; after a refused interface this call lets it
    // go.
    created->Release();
    return status;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      InterlockedIncrement(&serverLocks);
    else
      InterlockedDecrement(&serverLocks);
    return S_OK;
  }
};

Factory factory;

}  // namespace

DispatchObject::DispatchObject() { InterlockedIncrement(&liveObjects); }

DispatchObject::~DispatchObject() { InterlockedDecrement(&liveObjects); }

HRESULT DispatchObject::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG DispatchObject::Release() {
  LONG left = InterlockedDecrement(&references_);
  // The count is already copied to left, so the return below touches no member of the deleted
  // object.
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

}  // namespace com_server

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(classId, com_server::kServedClass.classId)) return CLASS_E_CLASSNOTAVAILABLE;
  return com_server::factory.QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow() {
  // One live object with no locks already gives S_FALSE, which keeps the DLL loaded.
  return com_server::liveObjects == 0 && com_server::serverLocks == 0 ? S_OK : S_FALSE;
}
