#include "handle_table.h"

#include <array>
#include <mutex>

namespace qdr615 {

namespace {

// Low bits: slot index + 1 (never 0); high bits: the slot's generation.
constexpr unsigned kIndexBits = 12;
constexpr uintptr_t kIndexMask = (uintptr_t{1} << kIndexBits) - 1;
constexpr size_t kSlotCount = kIndexMask;  // indexes 1..4095 in a handle

struct slot {
    uintptr_t generation = 1;
    handle_kind kind = handle_kind::none;
    intptr_t object = 0;
};

struct table {
    std::mutex lock;
    std::array<slot, kSlotCount> slots{};
};

table &the_table() {
    static table t;
    return t;
}

qdr615_handle encode(size_t index, uintptr_t generation) {
    return (generation << kIndexBits) | (index + 1);
}

// Caller holds the lock.
slot *find(table &t, qdr615_handle handle, handle_kind kind) {
    if (handle == QDR615_INVALID_HANDLE || kind == handle_kind::none)
        return nullptr;
    const uintptr_t index_plus_one = handle & kIndexMask;
    if (index_plus_one == 0)
        return nullptr;
    slot &s = t.slots[index_plus_one - 1];
    if (s.kind != kind || encode(index_plus_one - 1, s.generation) != handle)
        return nullptr;
    return &s;
}

}  // namespace

qdr615_handle handle_insert(handle_kind kind, intptr_t object) {
    if (kind == handle_kind::none)
        return QDR615_INVALID_HANDLE;
    table &t = the_table();
    std::lock_guard guard(t.lock);
    for (size_t i = 0; i < t.slots.size(); ++i) {
        slot &s = t.slots[i];
        if (s.kind != handle_kind::none)
            continue;
        s.kind = kind;
        s.object = object;
        return encode(i, s.generation);
    }
    return QDR615_INVALID_HANDLE;
}

bool handle_lookup(qdr615_handle handle, handle_kind kind, intptr_t *object) {
    table &t = the_table();
    std::lock_guard guard(t.lock);
    const slot *s = find(t, handle, kind);
    if (s == nullptr)
        return false;
    *object = s->object;
    return true;
}

bool handle_remove(qdr615_handle handle, handle_kind kind, intptr_t *object) {
    table &t = the_table();
    std::lock_guard guard(t.lock);
    slot *s = find(t, handle, kind);
    if (s == nullptr)
        return false;
    *object = s->object;
    s->kind = handle_kind::none;
    s->object = 0;
    // A new generation makes every copy of the old handle stale. Skip values
    // that would encode to 0 or to the invalid handle.
    const size_t index = static_cast<size_t>(s - t.slots.data());
    do {
        s->generation = (s->generation + 1) & (UINTPTR_MAX >> kIndexBits);
    } while (s->generation == 0 || encode(index, s->generation) == QDR615_INVALID_HANDLE);
    return true;
}

os::native handle_duplicate_port(qdr615_handle handle) {
    table &t = the_table();
    // Held while duplicating, so that no remove-and-close slips in between.
    std::lock_guard guard(t.lock);
    const slot *s = find(t, handle, handle_kind::port);
    if (s == nullptr)
        return os::kNone;
    return os::port_duplicate(s->object);
}

}  // namespace qdr615
