/*
 * Pairs each stop event's system event with an atomic flag in one heap object and registers its
 * address in the handle table under the event kind. Every operation looks the handle up first, so
 * a stale or closed handle yields false or os::kNone.
 */
#include "stop_event.h"

#include <atomic>
#include <cstdint>
#include <new>

#include "handle_table.h"

namespace qdr615 {

namespace {

// The system's event wakes the reader's wait; the flag answers the parser's
// check before every frame without a system call.
struct stop_event_object {
    os::native event;
    std::atomic<bool> signalled{false};
};

stop_event_object *lookup(qdr615_handle event) {
    intptr_t object = 0;
    if (!handle_lookup(event, handle_kind::event, &object))
        return nullptr;
    return reinterpret_cast<stop_event_object *>(object);
}

}  // namespace

qdr615_handle stop_event_create() {
    const os::native native = os::event_create();
    if (native == os::kNone)
        return QDR615_INVALID_HANDLE;
    auto *event = new (std::nothrow) stop_event_object{native};
    if (event == nullptr) {
        os::event_close(native);
        return QDR615_INVALID_HANDLE;
    }
    const qdr615_handle handle =
        handle_insert(handle_kind::event, reinterpret_cast<intptr_t>(event));
    // When the table refuses the object, both the system event and the object are released, and
    // the invalid handle is returned.
    if (handle == QDR615_INVALID_HANDLE) {
        os::event_close(native);
        delete event;
    }
    return handle;
}

os::native stop_event_native(qdr615_handle event) {
    const stop_event_object *object = lookup(event);
    return object != nullptr ? object->event : os::kNone;
}

bool stop_event_signal(qdr615_handle event) {
    stop_event_object *object = lookup(event);
    if (object == nullptr)
        return false;
    // The flag is stored before the event is signalled, so a reader woken by the event and then
    // checking stop_requested sees true; the acquire load there pairs with this release.
    object->signalled.store(true, std::memory_order_release);
    return os::event_signal(object->event);
}

bool stop_event_reset(qdr615_handle event) {
    stop_event_object *object = lookup(event);
    if (object == nullptr)
        return false;
    object->signalled.store(false, std::memory_order_release);
    return os::event_reset(object->event);
}

bool stop_event_close(qdr615_handle event) {
    intptr_t object = 0;
    // Removing from the table first means lookups of this handle fail before the object is
    // deleted.
    if (!handle_remove(event, handle_kind::event, &object))
        return false;
    auto *stop = reinterpret_cast<stop_event_object *>(object);
    const bool closed = os::event_close(stop->event);
    delete stop;
    return closed;
}

bool stop_requested(const scope_device *device) {
    const stop_event_object *object = lookup(device->stop_event);
    return object != nullptr && object->signalled.load(std::memory_order_acquire);
}

}  // namespace qdr615
