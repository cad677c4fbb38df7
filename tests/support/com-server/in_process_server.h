#pragma once
// A one-class in-process COM server: its class factory and the two entry
// points COM calls (DllGetClassObject, DllCanUnloadNow). The DLL that links
// it defines kServedClass; its objects derive from DispatchObject, whose
// live count (with LockServer calls) keeps the DLL loaded.
#include <oaidl.h>
#include <windows.h>

namespace com_server {

struct ServedClass {
  CLSID classId;
  // A new object with one reference and S_OK, or the failure to report.
  HRESULT (*create)(IUnknown** object);
};

// Defined by the DLL that links the server.
extern const ServedClass kServedClass;

// IUnknown for a late-bound object: answers IUnknown and IDispatch, deletes
// itself at the last release, and counts as live while it exists.
class DispatchObject : public IDispatch {
 public:
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

 protected:
  DispatchObject();
  virtual ~DispatchObject();

 private:
  LONG references_ = 1;
};

}  // namespace com_server
