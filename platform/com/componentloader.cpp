/*
 * Creates objects from registered component modules. createInstance looks up the module path in
 * the ClassRegistry, loads each path once with dlopen, and caches the handle and both entry points
 * in a process-wide map guarded by one mutex. The factory and object calls run outside the lock,
 * on a copy of the cache entry. freeUnusedModules closes every cached module whose DllCanUnloadNow
 * answers S_OK. Each failure comes back as a CreateResult naming the step, an HRESULT and a
 * reason.
 */
#include "platform/com/componentloader.h"

#include "platform/com/classfactory.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace com {

namespace {

struct Module {
    void* handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
};

// Function-local statics are built on first use, so they exist before any call regardless of
// static initialisation order.
std::mutex& modulesMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, Module>& modules()
{
    static std::map<std::string, Module> m;
    return m;
}

CreateResult failure(CreateResult::Step step, HRESULT hr, std::string reason)
{
    CreateResult r;
    r.failedStep = step;
    r.hr = hr;
    r.reason = std::move(reason);
    return r;
}

// Sixteen bytes hold "0x", eight hex digits and the terminator. For example, E_FAIL prints as
// "0x80004005".
std::string hex(HRESULT hr)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", unsigned(hr));
    return buf;
}

} // namespace

const char* stepName(CreateResult::Step step)
{
    switch (step) {
    case CreateResult::Step::None:
        return "none";
    case CreateResult::Step::RegistryEntry:
        return "registry entry";
    case CreateResult::Step::ModuleLoad:
        return "module load";
    case CreateResult::Step::MissingExport:
        return "missing export";
    case CreateResult::Step::FactoryRefusal:
        return "factory refusal";
    }
    // Reached only for a value outside the five enumerators, which the switch covers.
    return "?";
}

std::string CreateResult::message() const
{
    if (ok())
        return "created";
    // For example: "creation failed at module load (0x8007007E): " followed by the dlerror text.
    return std::string("creation failed at ") + stepName(failedStep) + " (" + hex(hr) +
           "): " + reason;
}

CreateResult createInstance(const ClassRegistry& registry, const Guid& clsid, const Guid& iid)
{
    const auto path = registry.serverPath(clsid);
    if (!path)
        return failure(CreateResult::Step::RegistryEntry, REGDB_E_CLASSNOTREG,
                       "class " + clsid.toString() + " is not registered in " +
                           registry.path().toStdString());
    const std::string file = path->toStdString();

    // A copy of the cache entry, so the entry points can be called after the lock is released.
    Module module;
    {
        std::lock_guard lock(modulesMutex());
        auto it = modules().find(file);
        if (it == modules().end()) {
            // RTLD_NOW makes unresolved symbols fail here rather than at first use. RTLD_LOCAL
            // keeps each module's exports out of the global namespace; dlsym on the handle still
            // finds that module's own entry points.
            void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* err = dlerror();
                // dlerror can return null, so the path-based message is the fallback.
                return failure(CreateResult::Step::ModuleLoad, E_MODNOTFOUND,
                               err ? err : "cannot load " + file);
            }
            Module m;
            m.handle = handle;
            m.getClassObject =
                reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
            m.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
            // Both exports are required, and a module lacking either is closed and not cached.
            // Because of this, freeUnusedModules can call canUnloadNow on every entry without a
            // null check.
            if (!m.getClassObject || !m.canUnloadNow) {
                dlclose(handle);
                return failure(CreateResult::Step::MissingExport, E_PROCNOTFOUND,
                               file + " does not export " +
                                   (m.getClassObject ? "DllCanUnloadNow" : "DllGetClassObject"));
            }
            it = modules().emplace(file, m).first;
        }
        module = it->second;
    }

    ComPtr<IClassFactory> factory;
    // Asks for the factory interface. A success code with a null pointer is still reported as a
    // refusal, with E_POINTER.
    HRESULT hr = module.getClassObject(&clsid, &IClassFactory::iid, factory.put());
    if (failed(hr) || !factory)
        return failure(CreateResult::Step::FactoryRefusal, failed(hr) ? hr : E_POINTER,
                       file + " has no class factory for " + clsid.toString());
    CreateResult r;
    // A null outer object, since factories refuse aggregation. The object lands directly in the
    // result, already as the requested interface.
    hr = factory->CreateInstance(nullptr, iid, r.object.put());
    if (failed(hr) || !r.object)
        return failure(CreateResult::Step::FactoryRefusal, failed(hr) ? hr : E_POINTER,
                       "the factory of " + clsid.toString() + " refused interface " +
                           iid.toString());
    return r;
}

int freeUnusedModules()
{
    std::lock_guard lock(modulesMutex());
    int unloaded = 0;
    for (auto it = modules().begin(); it != modules().end();) {
        // erase returns the next iterator, so the loop advances correctly whether or not an entry
        // is removed.
        if (it->second.canUnloadNow() == S_OK) {
            dlclose(it->second.handle);
            it = modules().erase(it);
            ++unloaded;
        } else {
            ++it;
        }
    }
    return unloaded;
}

int loadedModuleCount()
{
    std::lock_guard lock(modulesMutex());
    return int(modules().size());
}

} // namespace com
