/*
 * Counts the module's live objects and outstanding locks; can_unload is true only when both are
 * zero.
 */
#include <atomic>

#include "com/object.h"

namespace com {
namespace {

std::atomic<long> live_objects{0};
std::atomic<long> locks{0};

}  // namespace

void ModuleCount::object_created() {
    live_objects.fetch_add(1, std::memory_order_relaxed);
}
void ModuleCount::object_destroyed() {
    // The decrement uses acquire-release, so a thread that reads zero in can_unload also sees the
    // work done before the last release.
    live_objects.fetch_sub(1, std::memory_order_acq_rel);
}
void ModuleCount::lock() {
    locks.fetch_add(1, std::memory_order_relaxed);
}
void ModuleCount::unlock() {
    locks.fetch_sub(1, std::memory_order_acq_rel);
}
bool ModuleCount::can_unload() {
    return live_objects.load(std::memory_order_acquire) == 0 &&
           locks.load(std::memory_order_acquire) == 0;
}

}  // namespace com
