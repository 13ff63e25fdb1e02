/*
 * Counts live objects and server locks in two atomic counters. canUnload reads the counters one
 * after the other, so it is true only when each was zero at the moment it was read.
 */
#include "platform/com/moduleusage.h"

#include <atomic>

namespace com {

namespace {
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};
} // namespace

void ModuleUsage::objectCreated()
{
    ++g_objects;
}

void ModuleUsage::objectDestroyed()
{
    --g_objects;
}

void ModuleUsage::lock(bool lock)
{
    if (lock)
        ++g_locks;
    else
        --g_locks;
}

bool ModuleUsage::canUnload()
{
    return g_objects.load() == 0 && g_locks.load() == 0;
}

} // namespace com
