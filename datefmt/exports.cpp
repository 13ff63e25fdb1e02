// The module's four entry points.
#include "datefmt/dateformatobject.h"
#include "platform/com/moduleserver.h"

#define GW_EXPORT extern "C" __attribute__((visibility("default")))

GW_EXPORT com::HRESULT DllGetClassObject(const com::Guid* clsid, const com::Guid* iid, void** out)
{
    return com::getClassObject(clsid, iid, out, datefmt::kClsid, CDateFormatObject::Create,
                               com::E_FAIL);
}

GW_EXPORT com::HRESULT DllCanUnloadNow()
{
    return com::canUnloadNow();
}

// The class key and its module, without ProgID or name.
GW_EXPORT com::HRESULT DllRegisterServer()
{
    return com::registerThisModule(datefmt::kClsid, {}, {});
}

GW_EXPORT com::HRESULT DllUnregisterServer()
{
    return com::unregisterThisModule(datefmt::kClsid);
}
