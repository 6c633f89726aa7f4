// The reference-counted base of every component object, and a smart pointer for it.
#pragma once

#include <cstdint>
#include <utility>

#include "com/guid.h"
#include "com/hresult.h"

namespace com {

// Interface ids of the standard interfaces keep their well-known values.
inline constexpr Guid IID_IUnknown{
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class Unknown {
public:
    static constexpr const Guid &iid = IID_IUnknown;

    // On success *out holds an added reference to the interface `iid`; on failure *out is null.
    virtual HResult query_interface(const Guid &iid, void **out) = 0;
    virtual std::uint32_t add_ref() = 0;
    virtual std::uint32_t release() = 0;

protected:
    ~Unknown() = default;  // objects die through release(), never through delete
};

// Owns one reference to an interface.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Takes an additional reference.
    explicit Ref(T *ptr) : ptr_(ptr) {
        if (ptr_)
            ptr_->add_ref();
    }
    // Takes over a reference the caller already holds.
    static Ref adopt(T *ptr) {
        Ref ref;
        ref.ptr_ = ptr;
        return ref;
    }
    Ref(const Ref &other) : Ref(other.ptr_) {}
    Ref(Ref &&other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    template <class U>
    Ref(const Ref<U> &other) : Ref(static_cast<T *>(other.get())) {}
    Ref &operator=(Ref other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }
    ~Ref() { reset(); }

    void reset() {
        if (T *old = std::exchange(ptr_, nullptr))
            old->release();
    }
    T *get() const { return ptr_; }
    T *operator->() const { return ptr_; }
    T &operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    // Hands the reference to the caller.
    T *detach() { return std::exchange(ptr_, nullptr); }
    // For out parameters: drops the current reference and exposes the slot.
    void **put_void() {
        reset();
        return reinterpret_cast<void **>(&ptr_);
    }

    // Asks the object for interface U; null when it has none.
    template <class U>
    Ref<U> query() const {
        Ref<U> out;
        if (ptr_)
            ptr_->query_interface(U::iid, out.put_void());
        return out;
    }

    friend bool operator==(const Ref &a, const Ref &b) { return a.ptr_ == b.ptr_; }

private:
    T *ptr_ = nullptr;
};

}  // namespace com
