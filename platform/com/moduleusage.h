#pragma once

namespace com {

// What keeps a component module loaded: its live objects and the server locks its
// clients hold. Each module links its own copy, so the count is per module.
class ModuleUsage {
public:
    static void objectCreated();
    static void objectDestroyed();
    static void lock(bool lock);
    // True when nothing is alive and nothing is locked.
    static bool canUnload();
};

} // namespace com
