#pragma once

#include "platform/com/singleclassfactory.h"

#include <string>

// The bodies of the four entry points of a component module with one class.
namespace com {

// The class factory when clsid is the served class (E_OUTOFMEMORY when it cannot be
// made); otherClass for any other.
HRESULT getClassObject(const Guid* clsid, const Guid* iid, void** out, const Guid& served,
                       ObjectCreator create, HRESULT otherClass);
HRESULT canUnloadNow();
// Enters the module holding this code in the installation's class registry; an empty
// ProgID or name is left out.
HRESULT registerThisModule(const Guid& clsid, const std::string& progId, const std::string& name);
HRESULT unregisterThisModule(const Guid& clsid);

} // namespace com
