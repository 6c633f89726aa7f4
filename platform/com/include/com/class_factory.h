// Class objects: what a module hands out per class id to create instances.
#pragma once

#include "com/object.h"

namespace com {

inline constexpr Guid IID_IClassFactory{
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class ClassFactory : public Unknown {
public:
    static constexpr const Guid &iid = IID_IClassFactory;

    // `outer` must be null (no aggregation: CLASS_E_NOAGGREGATION).
    virtual HResult create_instance(Unknown *outer, const Guid &iid, void **out) = 0;
    // Keeps the module loaded while locked (counts in ModuleCount).
    virtual HResult lock_server(bool lock) = 0;

protected:
    ~ClassFactory() = default;
};

// Factory of T (an Object<...> with a default constructor). When allocation fails it
// creates nothing and returns E_OUTOFMEMORY.
template <class T>
class FactoryOf final : public Object<ClassFactory> {
public:
    FactoryOf() : Object(Uncounted{}) {}

    HResult create_instance(Unknown *outer, const Guid &iid, void **out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        Ref<T> object = make_object<T>();
        if (!object)
            return E_OUTOFMEMORY;
        return object->query_interface(iid, out);
    }
    HResult lock_server(bool lock) override {
        lock ? ModuleCount::lock() : ModuleCount::unlock();
        return S_OK;
    }
};

}  // namespace com
