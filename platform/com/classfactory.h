#pragma once

#include "platform/com/unknown.h"

namespace com {

// Makes the objects of one class. Aggregation is not supported: an outer object is
// refused with CLASS_E_NOAGGREGATION.
class IClassFactory : public IUnknown {
public:
    static const Guid iid;
    virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The four entry points of a component module, exported with C linkage.
using DllGetClassObjectFn = HRESULT (*)(const Guid* clsid, const Guid* iid, void** out);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();

} // namespace com
