// Implementation helpers: reference counting, interface lookup and the module's object count.
#pragma once

#include <atomic>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "com/unknown.h"

namespace com {

// Live objects and factory locks of the module this code is linked into (each module links its
// own copy of this library with hidden symbols, so each module counts for itself).
class ModuleCount {
public:
    static void object_created();
    static void object_destroyed();
    static void lock();
    static void unlock();
    // True when no object of the module is alive and no factory lock is held.
    static bool can_unload();
};

// Base for a class implementing the interfaces Is...: answers Unknown and each Is::iid,
// counts references (starting at 1, see make_object) and counts itself in the module.
template <class... Is>
class Object : public Is... {
    static_assert(sizeof...(Is) > 0);
    using First = std::tuple_element_t<0, std::tuple<Is...>>;

public:
    HResult query_interface(const Guid &iid, void **out) override {
        if (!out)
            return E_POINTER;
        *out = find_interface(iid);
        if (!*out)
            return E_NOINTERFACE;
        add_ref();
        return S_OK;
    }
    std::uint32_t add_ref() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::uint32_t release() override {
        const std::uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    Object() { ModuleCount::object_created(); }
    // For objects that live as long as the module (its class factories): they do not keep
    // the module from unloading.
    struct Uncounted {};
    explicit Object(Uncounted) : counted_(false) {}
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;
    virtual ~Object() {
        if (counted_)
            ModuleCount::object_destroyed();
    }

    // Overridable to answer further ids (an event interface id a sink stands in for, ...).
    virtual void *find_interface(const Guid &iid) {
        if (iid == IID_IUnknown)
            return static_cast<Unknown *>(static_cast<First *>(this));
        void *found = nullptr;
        ((found = found ? found : (iid == Is::iid ? static_cast<Is *>(this) : nullptr)), ...);
        return found;
    }

private:
    std::atomic<std::uint32_t> refs_{1};
    bool counted_ = true;
};

// Creates T with one reference held by the result; null when memory runs out.
template <class T, class... Args>
Ref<T> make_object(Args &&...args) {
    return Ref<T>::adopt(new (std::nothrow) T(std::forward<Args>(args)...));
}

}  // namespace com
