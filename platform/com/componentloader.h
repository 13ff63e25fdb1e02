#pragma once

#include "platform/com/classregistry.h"
#include "platform/com/unknown.h"

#include <string>

namespace com {

// The outcome of creating an object by class identifier: the object, or the step that
// failed with its result code and the reason in words.
struct CreateResult {
    enum class Step { None, RegistryEntry, ModuleLoad, MissingExport, FactoryRefusal };

    Step failedStep = Step::None;
    HRESULT hr = S_OK;
    std::string reason;
    ComPtr<IUnknown> object; // already the interface that was asked for

    bool ok() const { return failedStep == Step::None; }
    // One line for a log: what was asked for, the failed step and why.
    std::string message() const;
};

const char* stepName(CreateResult::Step step);

// Looks the class up in the registry, loads its module (once per process), asks the
// module's class factory for the class and the factory for the interface.
CreateResult createInstance(const ClassRegistry& registry, const Guid& clsid, const Guid& iid);

// Unloads every loaded module whose DllCanUnloadNow answers S_OK; returns how many.
int freeUnusedModules();
// Modules loaded by createInstance and not unloaded yet.
int loadedModuleCount();

} // namespace com
