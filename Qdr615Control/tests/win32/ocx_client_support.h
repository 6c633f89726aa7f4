// What the outside clients of Qdr615Control.ocx share: members called by
// name through IDispatch, and the thread's messages pumped as a host's are.
#pragma once

#include <windows.h>

#include <ocidl.h>
#include <ole2.h>

#include <cstdio>

namespace ocx_client {

// Sink::Invoke raises this count and the clients' PumpUntil conditions read it; being inline,
// every file that includes this header shares one counter.
inline int g_settings_changed = 0;

// Counts SettingsChanged (DISPID 1) calls.
class Sink final : public IDispatch {
public:
    // events is the control's default source interface, so the connection point will accept this
    // sink for it.
    explicit Sink(const IID &events) : events_(events) {}
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == events_) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed and Release never deletes: a Sink is kept as a static object, not freed
    // through COM.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT *count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override {
        return E_NOTIMPL;
    }
    // Only DISPID 1 (SettingsChanged) is counted; every other event is acknowledged with S_OK and
    // ignored.
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *,
                        UINT *) override {
        if (member == 1)
            ++g_settings_changed;
        return S_OK;
    }

private:
    IID events_;
};

inline DISPID Id(IDispatch *object, const wchar_t *name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    // A failed lookup is printed, and DISPID_UNKNOWN is returned and passed on to Invoke.
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
        std::printf("no member %ls\n", name);
    }
    return id;
}

inline HRESULT Call(IDispatch *object, const wchar_t *name, WORD flags, VARIANT *arg,
                    VARIANT *result) {
    // put must stay alive until Invoke returns, because params points at it.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    if (arg != nullptr) {
        params.rgvarg = arg;
        params.cArgs = 1;
        // A property put needs its value named DISPID_PROPERTYPUT; other calls pass the argument
        // unnamed.
        if (flags == DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &put;
            params.cNamedArgs = 1;
        }
    }
    return object->Invoke(Id(object, name), IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result,
                          nullptr, nullptr);
}

inline long GetLong(IDispatch *object, const wchar_t *name) {
    VARIANT result;
    VariantInit(&result);
    Call(object, name, DISPATCH_PROPERTYGET, nullptr, &result);
    // The result is converted to VT_I4 in place, so properties of any numeric or boolean type read
    // as a long.
    VariantChangeType(&result, &result, 0, VT_I4);
    return V_I4(&result);
}

inline void Pump(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    for (;;) {
        const DWORD now = GetTickCount();
        // GetTickCount wraps, so the signed difference is tested: with end = 5 just past the wrap
        // and now = 0xFFFFFFF0, end - now is 21 and waiting goes on.
        if (static_cast<LONG>(end - now) <= 0)
            return;
        // Wakes when a message arrives or the time runs out; the loop below then handles every
        // message in the queue.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// Waits (pumping) until `done` or the deadline, `ms` from now.
template <class Done>
bool PumpUntil(Done done, DWORD ms = 30000) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (!done()) {
        if (GetTickCount64() >= end)
            return done();
        Pump(50);
    }
    return true;
}

}  // namespace ocx_client
