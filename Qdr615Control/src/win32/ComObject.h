// What every component object of the module does alike: answering
// QueryInterface from a table of the interfaces it offers, counting
// references, and a class factory that makes one kind of object.
#pragma once

#include <windows.h>

#include <unknwn.h>

#include <atomic>
#include <initializer_list>
#include <new>

#include "ModuleCount.h"

namespace qdr615win {

// One row per interface id: the id and the object's pointer for it.
struct Offered {
    const IID &iid;
    void *pointer;
};

// Hands out the row's pointer for `iid`, counted on `owner`.
inline HRESULT QueryFrom(std::initializer_list<Offered> rows, IUnknown *owner, REFIID iid,
                         void **out) {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    for (const Offered &row : rows) {
        if (row.iid == iid) {
            *out = row.pointer;
            owner->AddRef();
            return S_OK;
        }
    }
    return E_NOINTERFACE;
}

// Holds `next` in place of `held`, counted (either may be null).
template <class T>
void Replace(T *&held, T *next) {
    if (next != nullptr)
        next->AddRef();
    if (held != nullptr)
        held->Release();
    held = next;
}

// A reference count that deletes its object at zero.
class RefCount {
public:
    ULONG Add() { return ++refs_; }
    template <class T>
    ULONG Drop(T *object) {
        const ULONG left = --refs_;
        if (left == 0)
            delete object;
        return left;
    }

private:
    std::atomic<ULONG> refs_{1};
};

// Makes objects of class T (default-constructed, reference count 1); holds
// the module while it lives or is locked.
template <class T>
class ClassFactory final : public IClassFactory {
public:
    static HRESULT Get(REFIID iid, void **out) {
        auto *factory = new (std::nothrow) ClassFactory();
        if (factory == nullptr)
            return E_OUTOFMEMORY;
        const HRESULT hr = factory->QueryInterface(iid, out);
        factory->Release();
        return hr;
    }

    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        return QueryFrom({{IID_IUnknown, static_cast<IClassFactory *>(this)},
                          {IID_IClassFactory, static_cast<IClassFactory *>(this)}},
                         this, iid, out);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return refs_.Add(); }
    STDMETHODIMP_(ULONG) Release() override { return refs_.Drop(this); }
    STDMETHODIMP CreateInstance(IUnknown *outer, REFIID iid, void **out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto *object = new (std::nothrow) T();
        if (object == nullptr)
            return E_OUTOFMEMORY;
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        lock ? ModuleAddRef() : ModuleRelease();
        return S_OK;
    }

private:
    ClassFactory() = default;
    ModuleUse use_;
    RefCount refs_;
};

}  // namespace qdr615win
