/*
 * Holds the bodies of a one-class module's entry points. getClassObject makes a new
 * SingleClassFactory on each request. canUnloadNow answers from the ModuleUsage counts. Register
 * and unregister edit the default ClassRegistry using this module's own path.
 */
#include "platform/com/moduleserver.h"

#include "platform/com/classregistry.h"
#include "platform/com/moduleusage.h"

#include <new>

namespace com {

HRESULT getClassObject(const Guid* clsid, const Guid* iid, void** out, const Guid& served,
                       ObjectCreator create, HRESULT otherClass)
{
    if (!clsid || !iid || !out)
        return E_POINTER;
    *out = nullptr;
    // Any other class gets the code the caller chose, before anything is allocated.
    if (*clsid != served)
        return otherClass;
    auto* made = new (std::nothrow) SingleClassFactory(create);
    if (!made)
        return E_OUTOFMEMORY;
    const auto factory = ComPtr<SingleClassFactory>::adopt(made);
    // The caller's reference comes from QueryInterface. The local pointer releases its own
    // reference when the function returns.
    return factory->QueryInterface(*iid, out);
}

HRESULT canUnloadNow()
{
    return ModuleUsage::canUnload() ? S_OK : S_FALSE;
}

HRESULT registerThisModule(const Guid& clsid, const std::string& progId, const std::string& name)
{
    const QString path = pathOfThisModule();
    ClassRegistry registry(ClassRegistry::defaultPath());
    // An empty path means this module could not be located, so nothing is written and
    // SELFREG_E_CLASS is returned.
    if (path.isEmpty() || !registry.registerServer(clsid, progId, path, name))
        return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT unregisterThisModule(const Guid& clsid)
{
    ClassRegistry registry(ClassRegistry::defaultPath());
    return registry.unregisterServer(clsid) ? S_OK : SELFREG_E_CLASS;
}

} // namespace com
