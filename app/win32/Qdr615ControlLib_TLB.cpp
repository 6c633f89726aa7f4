/*
 * Hosts the scope control in a window. It creates the control by class id as an in-process object,
 * gives it a container site, loads its saved state from a length-prefixed stream, activates it in
 * place, then takes its dispatch interface and advises an event sink on its connection point.
 * Properties and methods go through Invoke by DISPID, with values converted to and from VARIANTs
 * and refusals raised as DispatchError. When creation fails, the registry, the module file and a
 * trial load are checked in turn to throw ControlUnavailable with a reason and a remedy. Release
 * undoes all of this in reverse order.
 */
#include "Qdr615ControlLib_TLB.h"

#include <objbase.h>
#include <oleauto.h>
#include <olectl.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "StartupFailure.h"
#include "win32/error_text.h"
#include "win32/text.h"

namespace qdr615app {

namespace {

// Copies the library identifier's fields into the system GUID layout one by one.
GUID ToGuid(const qdr615::automation::Identifier &id) {
    GUID guid;
    guid.Data1 = id.data1;
    guid.Data2 = id.data2;
    guid.Data3 = id.data3;
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = id.data4[i];
    return guid;
}

const GUID kClassId = ToGuid(qdr615::automation::CLSID_Qdr615Control);
const GUID kEventsId = ToGuid(qdr615::automation::DIID__DQdr615ControlEvents);

// Formats a status as eight upper-case hex digits with a 0x prefix; 16 bytes hold those 10
// characters and the terminator.
std::string Hex(HRESULT status) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status));
    return text;
}

// The 40-character buffer holds the 38-character braced form and its terminator; its characters
// are plain ASCII, so narrowing each wide character keeps them intact.
std::string ClassIdText() {
    wchar_t text[40];
    StringFromGUID2(kClassId, text, 40);
    std::string narrow;
    for (const wchar_t *c = text; *c; ++c)
        narrow += static_cast<char>(*c);
    return narrow;
}

// The module the registry names for the control, as Windows looks it up (the user's classes
// first, then the machine's); empty when there is none.
std::wstring RegisteredModule() {
    // The key text is ASCII, so widening it byte by byte is enough.
    const std::string key = "CLSID\\" + ClassIdText() + "\\InprocServer32";
    std::wstring wideKey(key.begin(), key.end());
    wchar_t path[MAX_PATH * 2] = {};
    // RegGetValueW takes and updates the size in bytes. On any failure, including a value too long
    // for the buffer, the result is empty and the control counts as unregistered.
    DWORD size = sizeof path;
    if (RegGetValueW(HKEY_CLASSES_ROOT, wideKey.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path,
                     &size) != ERROR_SUCCESS)
        return {};
    return path;
}

constexpr const char *kRemedy =
    "Install the program again, or register the control yourself:\n"
    "regsvr32 Qdr615Control.ocx (for all users, as administrator), or\n"
    "regsvr32 /n /i:user Qdr615Control.ocx (for you only).";

// Why creating the control failed, in the user's words.
[[noreturn]] void ThrowUnavailable(HRESULT status) {
    const std::wstring module = RegisteredModule();
    // A class the system reports as unregistered and a class with no module path both give the
    // not-registered message.
    if (status == REGDB_E_CLASSNOTREG || module.empty())
        throw ControlUnavailable(
            "The scope control is not registered (class " + ClassIdText() + ").", kRemedy);
    // A registered path that names no file gives the missing-module message.
    if (GetFileAttributesW(module.c_str()) == INVALID_FILE_ATTRIBUTES)
        throw ControlUnavailable(
            "The scope control's module " + win32::to_utf8(module) + " is missing.", kRemedy);
    // The module is there: see what stops it from loading.
    if (HMODULE loaded = LoadLibraryExW(module.c_str(), nullptr, 0)) {
        // A module that loads on its own is freed at once; the creation status is then reported at
        // the end.
        FreeLibrary(loaded);
    } else {
        const DWORD error = GetLastError();
        // ERROR_MOD_NOT_FOUND for a module that exists means one of its dependencies was not
        // found, and it is reported as the device library.
        if (error == ERROR_MOD_NOT_FOUND)
            throw ControlUnavailable(
                "The scope control " + win32::to_utf8(module) +
                    " cannot be loaded: the device library qdr615core.dll it needs is missing.",
                "Put qdr615core.dll beside Qdr615Control.ocx, or install the program again.");
        // ERROR_PROC_NOT_FOUND means a function imported from a dependency was not found in it.
        if (error == ERROR_PROC_NOT_FOUND)
            throw ControlUnavailable("The scope control " + win32::to_utf8(module) +
                                         " cannot be loaded: qdr615core.dll lacks a function it "
                                         "needs (another version?).",
                                     "Install the program again.");
        throw ControlUnavailable("The scope control " + win32::to_utf8(module) +
                                     " cannot be loaded: " + win32::error_text(error),
                                 kRemedy);
    }
    // Reached only when the module loads: the creation status itself, in hex and in the system's
    // words.
    throw ControlUnavailable("The scope control cannot be created (" + Hex(status) + ": " +
                                 win32::error_text(static_cast<std::uint32_t>(status)) + ").",
                             kRemedy);
}

}  // namespace

// The message gives the refused DISPID as a decimal number and the status in hex.
DispatchError::DispatchError(HRESULT status, DISPID id)
    : std::runtime_error("the scope control refused member " + std::to_string(id) + " (" +
                         Hex(status) + ")"),
      status_(status) {}

// --- The container site -----------------------------------------------------------------------

// Our side of the embedding: client site, in-place site and the frame, on the site's window.
// An object of ours behind the system's interfaces: counted references, gone with the last one.
// One AddRef and Release serve every interface it derives from.
template <typename... Interfaces>
class CountedObject : public Interfaces... {
public:
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    // Returns the count that is left; at zero the object deletes itself, so nothing may touch it
    // after a Release that returns 0.
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // Protected and virtual, so only Release ends the object, through delete this, and the derived
    // destructor runs.
    virtual ~CountedObject() = default;

private:
    // Starts at 1 for the reference of whoever called new, which that owner gives up with Release,
    // as TQdr615Control::Release does.
    std::atomic<ULONG> references_{1};
};

class ContainerSite final
    : public CountedObject<IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame> {
public:
    // The window is the host's. Detach clears it, so calls after the host lets go get E_FAIL or
    // S_FALSE instead of a stale handle.
    explicit ContainerSite(HWND window) : window_(window) {}
    void Detach() { window_ = nullptr; }
    IOleInPlaceObject *InPlace() const { return inPlace_; }
    // Takes over the caller's reference to the in-place object and drops the one it held; null
    // just drops it.
    void SetInPlace(IOleInPlaceObject *object) {
        if (inPlace_)
            inPlace_->Release();
        inPlace_ = object;
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        if (!out)
            return E_POINTER;
        // IOleWindow and IOleInPlaceUIWindow are bases reached by more than one path, so each is
        // answered by a cast through one chosen interface.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite))
            *out = static_cast<IOleClientSite *>(this);
        else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite))
            *out = static_cast<IOleInPlaceSite *>(this);
        else if (IsEqualIID(iid, IID_IOleInPlaceFrame) || IsEqualIID(iid, IID_IOleInPlaceUIWindow))
            *out = static_cast<IOleInPlaceFrame *>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        // Each successful answer adds a reference the caller must release, as COM requires.
        AddRef();
        return S_OK;
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker **out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer **out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (of the in-place site and the frame alike)
    STDMETHODIMP GetWindow(HWND *out) override {
        *out = window_;
        return window_ ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return window_ ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    // Hands out the site itself as the frame, with a reference of its own, and no separate
    // document window. The object's position and clip are both the host's whole client area.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame **frame, IOleInPlaceUIWindow **document,
                                  LPRECT position, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override {
        *frame = this;
        AddRef();
        *document = nullptr;
        GetClientRect(window_, position);
        GetClientRect(window_, clip);
        if (info) {
            info->fMDIApp = FALSE;
            // The frame window given is the top-level window that contains the host.
            info->hwndFrame = GetAncestor(window_, GA_ROOT);
            info->haccel = nullptr;
            info->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override {
        // Drops the in-place object when the control deactivates, so rectangles are no longer
        // forwarded to it.
        SetInPlace(nullptr);
        return S_OK;
    }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT position) override {
        // The control's requested rectangle is accepted as is, as both its position and its clip.
        if (inPlace_)
            inPlace_->SetObjectRects(position, position);
        return S_OK;
    }

    // IOleInPlaceUIWindow, IOleInPlaceFrame: no tool space, menus or status line to share.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject *, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE tells the control that the frame took no keystroke as an accelerator.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    // Releasing the in-place object here covers a site that is freed without deactivation.
    ~ContainerSite() override { SetInPlace(nullptr); }
    HWND window_;
    IOleInPlaceObject *inPlace_ = nullptr;
};

// The control's events, received by DISPID through IDispatch.
class EventSink final : public CountedObject<IDispatch> {
public:
    // Holds the host without a reference; Detach clears it, so an event arriving after the host
    // lets go is ignored.
    explicit EventSink(TQdr615Control *host) : host_(host) {}
    void Detach() { host_ = nullptr; }

    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        if (!out)
            return E_POINTER;
        // Also answers to the control's event interface id, so it can be taken as that interface
        // when advised.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, kEventsId)) {
            *out = static_cast<IDispatch *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // No type information is offered; events are recognised by DISPID alone, so names are never
    // looked up.
    STDMETHODIMP GetTypeInfoCount(UINT *count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo **out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *result, EXCEPINFO *,
                        UINT *) override {
        if (result)
            VariantInit(result);
        // Events after Detach are acknowledged and dropped.
        if (!host_)
            return S_OK;
        if (id == dispid::SettingsChanged)
            vcl::Fire(host_->OnSettingsChanged);
        else if (id == dispid::LinkLost)
            vcl::Fire(host_->OnLinkLost);
        else
            return DISP_E_MEMBERNOTFOUND;
        return S_OK;
    }

private:
    ~EventSink() override = default;
    TQdr615Control *host_;
};

// --- The host ---------------------------------------------------------------------------------

TQdr615Control::TQdr615Control(vcl::TWinControl *parent) : vcl::TWinControl(parent) {
    // The host window is created here so its handle can serve the container site later.
    CreateHandle(vcl::ContainerClass(), "", WS_CLIPCHILDREN);
}

TQdr615Control::~TQdr615Control() {
    Release();
}

// Tears down in reverse order of CreateScopeControl: the sink's advice, the dispatch interface,
// the object, then the site. Each step nulls its pointer, so a second call does nothing, and
// Release serves both the destructor and a failed creation.
void TQdr615Control::Release() {
    if (events_) {
        // Unadvises before releasing the sink, so the control stops calling it; Detach covers any
        // reference the control still holds.
        events_->Unadvise(cookie_);
        events_->Release();
        events_ = nullptr;
    }
    if (sink_) {
        sink_->Detach();
        sink_->Release();
        sink_ = nullptr;
    }
    if (dispatch_) {
        dispatch_->Release();
        dispatch_ = nullptr;
    }
    if (object_) {
        // Deactivating and closing the control ends its connection (it disconnects itself).
        if (site_ && site_->InPlace())
            site_->InPlace()->InPlaceDeactivate();
        object_->Close(OLECLOSE_NOSAVE);
        // Clearing the client site after Close lets the object drop its reference to the site
        // before the site is released.
        object_->SetClientSite(nullptr);
        object_->Release();
        object_ = nullptr;
    }
    if (site_) {
        site_->Detach();
        site_->Release();
        site_ = nullptr;
    }
}

// A failure at any step releases everything taken so far and throws ControlUnavailable; only a
// failed CoCreateInstance is diagnosed further by ThrowUnavailable.
void TQdr615Control::CreateScopeControl(std::span<const std::uint8_t> state) {
    HRESULT status = CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                      reinterpret_cast<void **>(&object_));
    if (FAILED(status)) {
        // Keeps object_ null for the destructor's Release after the throw.
        object_ = nullptr;
        ThrowUnavailable(status);
    }
    // The site starts with the single reference the host holds; SetClientSite below gives the
    // control its own.
    site_ = new ContainerSite(handle_);
    // fail releases before throwing, so the host is left empty, with Hosting false.
    auto fail = [this](const std::string &step, HRESULT failed) {
        Release();
        throw ControlUnavailable(
            "The scope control refused to be embedded (" + step + ", " + Hex(failed) + ").",
            kRemedy);
    };
    // The control wants its site before its state (it asks the site's properties on load).
    object_->SetClientSite(site_);

    IPersistStreamInit *persist = nullptr;
    status = object_->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void **>(&persist));
    if (FAILED(status))
        fail("no IPersistStreamInit", status);
    IStream *stream = nullptr;
    // A memory stream that frees its memory on the stream's last release.
    status = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    // If the stream cannot be made, its status reaches the same failure check as a failed Load.
    if (SUCCEEDED(status)) {
        // As the control saves itself: the state's length, then its bytes.
        const ULONG size = static_cast<ULONG>(state.size());
        // 5 bytes of state become a 4-byte length of 5, followed by those 5 bytes.
        stream->Write(&size, sizeof size, nullptr);
        stream->Write(state.data(), size, nullptr);
        const LARGE_INTEGER start{};
        // Rewinds, so Load reads from the length onward.
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        status = persist->Load(stream);
        stream->Release();
    }
    persist->Release();
    if (FAILED(status))
        fail("loading its saved state", status);

    RECT place;
    GetClientRect(handle_, &place);
    // Activates the control in place in the host window, over its whole client area.
    status = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, handle_, &place);
    if (FAILED(status))
        fail("in-place activation", status);
    IOleInPlaceObject *inPlace = nullptr;
    // An in-place object is optional: without one, ControlWindow returns null and rectangle
    // changes are not forwarded.
    if (SUCCEEDED(
            object_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void **>(&inPlace))))
        site_->SetInPlace(inPlace);

    // Hosting turns true here, but a failed event hookup below releases it again.
    status = object_->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&dispatch_));
    if (FAILED(status)) {
        dispatch_ = nullptr;
        fail("no dispatch interface", status);
    }
    IConnectionPointContainer *points = nullptr;
    status =
        object_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(&points));
    if (SUCCEEDED(status)) {
        status = points->FindConnectionPoint(kEventsId, &events_);
        points->Release();
    }
    // Covers a missing container and a connection point that is not found alike.
    if (FAILED(status)) {
        events_ = nullptr;
        fail("no event connection point", status);
    }
    // The sink starts with the host's reference; Advise hands the control one of its own through
    // the sink.
    sink_ = new EventSink(this);
    // cookie_ is what Release gives back to Unadvise.
    status = events_->Advise(sink_, &cookie_);
    if (FAILED(status))
        fail("event connection refused", status);
}

// Asks the in-place object for its window; before activation, or without an in-place object, the
// result stays null.
HWND TQdr615Control::ControlWindow() const {
    HWND window = nullptr;
    if (site_ && site_->InPlace())
        site_->InPlace()->GetWindow(&window);
    return window;
}

// A property put names its single argument DISPID_PROPERTYPUT, as the dispatch convention
// requires, and takes no result. Any failure status throws DispatchError with the DISPID. The
// caller owns the returned VARIANT and must clear it.
VARIANT TQdr615Control::Invoke(DISPID id, WORD kind, VARIANT *args, UINT count, bool put) {
    VARIANT result;
    VariantInit(&result);
    // Without a hosted control, every call is refused with E_UNEXPECTED.
    if (!dispatch_)
        throw DispatchError(E_UNEXPECTED, id);
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{args, put ? &named : nullptr, count, put ? 1u : 0u};
    const HRESULT status = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params,
                                             put ? nullptr : &result, nullptr, nullptr);
    if (FAILED(status))
        throw DispatchError(status, id);
    return result;
}

namespace {
// Any number as the host's integer; any non-zero number is true.
long long Integer(VARIANT &value) {
    // A VT_BOOL true (-1) becomes -1, so callers testing against zero read it as true; a value
    // that cannot be converted gives 0.
    VARIANT converted;
    VariantInit(&converted);
    long long result = 0;
    if (SUCCEEDED(VariantChangeType(&converted, &value, 0, VT_I8)))
        result = converted.llVal;
    VariantClear(&converted);
    // Clears the input too, so callers pass the VARIANT that Invoke returned and need not clear
    // it.
    VariantClear(&value);
    return result;
}
}  // namespace

bool TQdr615Control::GetBool(DISPID id) {
    VARIANT value = Invoke(id, DISPATCH_PROPERTYGET, nullptr, 0, false);
    return Integer(value) != 0;
}
std::uint8_t TQdr615Control::GetUI1(DISPID id) {
    VARIANT value = Invoke(id, DISPATCH_PROPERTYGET, nullptr, 0, false);
    // The 64-bit value is cut to its low 8 bits: 300 becomes 44.
    return static_cast<std::uint8_t>(Integer(value));
}
std::uint32_t TQdr615Control::GetUI4(DISPID id) {
    VARIANT value = Invoke(id, DISPATCH_PROPERTYGET, nullptr, 0, false);
    return static_cast<std::uint32_t>(Integer(value));
}
std::u16string TQdr615Control::GetText(DISPID id) {
    VARIANT value = Invoke(id, DISPATCH_PROPERTYGET, nullptr, 0, false);
    std::u16string text;
    // A result that is not a string, or a null string, gives empty text; the length comes from the
    // BSTR itself, so embedded nulls are kept.
    if (value.vt == VT_BSTR && value.bstrVal)
        text.assign(reinterpret_cast<const char16_t *>(value.bstrVal), SysStringLen(value.bstrVal));
    VariantClear(&value);
    return text;
}
void TQdr615Control::PutBool(DISPID id, bool v) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    // VARIANT_TRUE is the all-bits-set value that automation expects for true, not 1.
    value.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    Invoke(id, DISPATCH_PROPERTYPUT, &value, 1, true);
}
void TQdr615Control::PutUI1(DISPID id, std::uint8_t v) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_UI1;
    value.bVal = v;
    Invoke(id, DISPATCH_PROPERTYPUT, &value, 1, true);
}
void TQdr615Control::PutUI4(DISPID id, std::uint32_t v) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_UI4;
    value.ulVal = v;
    Invoke(id, DISPATCH_PROPERTYPUT, &value, 1, true);
}
void TQdr615Control::PutText(DISPID id, const std::u16string &v) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal =
        SysAllocStringLen(reinterpret_cast<const OLECHAR *>(v.data()), static_cast<UINT>(v.size()));
    // The string copy belongs to the VARIANT and is freed by VariantClear on both the normal and
    // the throwing path.
    try {
        Invoke(id, DISPATCH_PROPERTYPUT, &value, 1, true);
    } catch (...) {
        VariantClear(&value);
        throw;
    }
    VariantClear(&value);
}

bool TQdr615Control::Connect() {
    VARIANT value = Invoke(dispid::Connect, DISPATCH_METHOD, nullptr, 0, false);
    // The method's return value, whatever its numeric type, is true when non-zero.
    return Integer(value) != 0;
}
void TQdr615Control::Disconnect() {
    VARIANT value = Invoke(dispid::Disconnect, DISPATCH_METHOD, nullptr, 0, false);
    // Any result is cleared unused.
    VariantClear(&value);
}
void TQdr615Control::RequestSettings() {
    VARIANT value = Invoke(dispid::RequestSettings, DISPATCH_METHOD, nullptr, 0, false);
    VariantClear(&value);
}

std::uint32_t TQdr615Control::ProbeMode(std::uint32_t chan) {
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_UI4;
    index.ulVal = chan;
    // The channel goes as the single indexing argument of the property get.
    VARIANT value = Invoke(dispid::ProbeMode, DISPATCH_PROPERTYGET, &index, 1, false);
    return static_cast<std::uint32_t>(Integer(value));
}

void TQdr615Control::SetProbeMode(std::uint32_t chan, std::uint32_t v) {
    // Arguments go last first: the value, then the index.
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = VT_UI4;
    args[0].ulVal = v;
    args[1].vt = VT_UI4;
    args[1].ulVal = chan;
    // The named DISPID_PROPERTYPUT argument is args[0], the value, since Invoke names the first
    // argument.
    Invoke(dispid::ProbeMode, DISPATCH_PROPERTYPUT, args, 2, true);
}

}  // namespace qdr615app
