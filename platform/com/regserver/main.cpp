// gwregsvr [-u] MODULE...: registers (or with -u unregisters) component modules in the
// installation's class registry by calling their own entry points.
#include "platform/com/classfactory.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    bool unregister = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "-u") == 0) {
        unregister = true;
        first = 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: gwregsvr [-u] MODULE...\n");
        return 2;
    }
    int failures = 0;
    for (int i = first; i < argc; ++i) {
        // Kept mapped after dlclose: the libraries a module brings in (Qt's) keep small
        // allocations for the process's life, which must stay reachable.
        void* module = dlopen(argv[i], RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!module) {
            std::fprintf(stderr, "gwregsvr: %s\n", dlerror());
            ++failures;
            continue;
        }
        const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
        auto fn = reinterpret_cast<com::DllRegisterServerFn>(dlsym(module, entry));
        const com::HRESULT hr = fn ? fn() : com::E_PROCNOTFOUND;
        if (com::failed(hr)) {
            std::fprintf(stderr, "gwregsvr: %s of %s failed (0x%08X)\n", entry, argv[i],
                         unsigned(hr));
            ++failures;
        }
        dlclose(module);
    }
    return failures ? 1 : 0;
}
