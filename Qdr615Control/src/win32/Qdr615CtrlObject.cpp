// The scope control as the system's component object: one CQdr615Ctrl behind
// the interfaces a host uses to create, script, embed, draw and persist it.
//
// Our component layer's headers come before the system's, whose macros share
// some of their names.
#include "CQdr615Ctrl.h"
#include "com/dispatch_table.h"
#include "com/persist.h"
#include "qdr615screen/ScopeScreen.h"

#include "ComObject.h"
#include "Qdr615CtrlObject.h"
#include "DispatchBridge.h"
#include "Guids.h"
#include "ModuleCount.h"
#include "Qdr615ResourceText.h"
#include "win32/module_path.h"

#include <ocidl.h>
#include <ole2.h>
#include <olectl.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qdr615win {
namespace {

// The persisted values in the order the control exchanges them, as a
// property bag names them.
constexpr const wchar_t *kBagNames[] = {L"_Version", L"_ExtentX", L"_ExtentY", L"_StockProps"};

// Loads the type library held in this module's own file and looks the type up by GUID.
// REGKIND_NONE means loading writes nothing to the registry. out must not be null, and it is null
// after any failure.
HRESULT LoadOwnTypeInfo(const GUID &guid, ITypeInfo **out) {
    *out = nullptr;
    const std::wstring path = win32::module_path(ModuleHandle());
    // Without a module path there is no library to load, so the call fails with E_FAIL.
    if (path.empty()) {
        return E_FAIL;
    }
    ITypeLib *library = nullptr;
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
    if (SUCCEEDED(hr)) {
        hr = library->GetTypeInfoOfGuid(guid, out);
        // The library is released either way once the lookup has run, whether it succeeded or not.
        library->Release();
    }
    return hr;
}

// Declared ahead because EventPoint holds a reference to its owner and calls the owner's
// reference-count helpers.
class Qdr615CtrlObject;

// The event interface's one connection point.
class EventPoint final : public IConnectionPoint {
public:
    // The point keeps no count of its own. AddRef and Release go to the owning control, which
    // holds the point as a member, so the point lives exactly as long as the control.
    explicit EventPoint(Qdr615CtrlObject &owner) : owner_(owner) {}
    // Releases the references of any sinks that were never unadvised.
    ~EventPoint() {
        for (auto &[cookie, sink] : sinks_) {
            sink->Release();
        }
    }

    STDMETHODIMP QueryInterface(REFIID iid, void **out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetConnectionInterface(IID *iid) override {
        if (iid == nullptr)
            return E_POINTER;
        *iid = kEventsIid;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer **out) override;
    // A sink must answer either the event interface or plain IDispatch. The reference from that
    // QueryInterface is kept in sinks_ until Unadvise or destruction. Cookies start at 1 and count
    // up, so 0 is never handed out.
    STDMETHODIMP Advise(IUnknown *sink, DWORD *cookie) override {
        if (sink == nullptr || cookie == nullptr)
            return E_POINTER;
        IDispatch *dispatch = nullptr;
        if (FAILED(sink->QueryInterface(kEventsIid, reinterpret_cast<void **>(&dispatch))) &&
            FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&dispatch)))) {
            return CONNECT_E_CANNOTCONNECT;
        }
        *cookie = ++last_cookie_;
        sinks_[*cookie] = dispatch;
        return S_OK;
    }
    // The entry is erased before Release, so the map never holds a pointer to a sink that Release
    // may free.
    STDMETHODIMP Unadvise(DWORD cookie) override {
        const auto found = sinks_.find(cookie);
        if (found == sinks_.end())
            return CONNECT_E_NOCONNECTION;
        IDispatch *sink = found->second;
        sinks_.erase(found);
        sink->Release();
        return S_OK;
    }
    // Connections cannot be enumerated; out is cleared so the caller is not left holding garbage.
    STDMETHODIMP EnumConnections(IEnumConnections **out) override {
        if (out != nullptr)
            *out = nullptr;
        return E_NOTIMPL;
    }

    // Calls every sink's member `dispid` with no arguments; a sink may
    // unadvise meanwhile, so the sinks are held for the call.
    void Fire(DISPID dispid) {
        // Takes a snapshot with an extra reference per sink, so sinks that advise or unadvise
        // during a callback do not disturb this loop.
        std::vector<IDispatch *> sinks;
        for (auto &[cookie, sink] : sinks_) {
            sink->AddRef();
            sinks.push_back(sink);
        }
        for (IDispatch *sink : sinks) {
            DISPPARAMS none{};
            // Each sink's return code is ignored, so one failing sink does not stop the rest from
            // being called.
            sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                         nullptr, nullptr);
            sink->Release();
        }
    }

private:
    Qdr615CtrlObject &owner_;
    // Maps each cookie to its sink, holding one reference per entry.
    std::map<DWORD, IDispatch *> sinks_;
    DWORD last_cookie_ = 0;
};

// A single object answers every interface a host asks for. CQdr615Ctrl does the work, the dispatch
// table serves scripting, EventPoint serves events, and the stored site, advise holder and view
// sink pointers each hold one reference.
class Qdr615CtrlObject final : public IDispatch,
                               public IProvideClassInfo2,
                               public IConnectionPointContainer,
                               public IOleObject,
                               public IOleInPlaceObject,
                               public IOleInPlaceActiveObject,
                               public IOleControl,
                               public IViewObject2,
                               public IPersistStreamInit,
                               public IPersistPropertyBag,
                               public ISpecifyPropertyPages {
public:
    // Members are built in declaration order, so ctrl_ exists before points_ and before table_ is
    // built from it. Reordering those members would build the table from an unconstructed control.
    Qdr615CtrlObject() : points_(*this), table_(ctrl_.BuildDispatchTable()) {
        // Both callbacks capture this. They go from the control to the connection point and to the
        // view sink, and must be cleared before the object dies.
        ctrl_.SetEventSink([this](int32_t dispid) { points_.Fire(dispid); });
        ctrl_.on_view_change = [this] { ViewChanged(); };
    }
    // Clearing the callbacks first means nothing can fire into a half-destroyed object. SetAdvise
    // with a null sink releases the view sink.
    ~Qdr615CtrlObject() {
        ctrl_.SetEventSink({});
        ctrl_.on_view_change = nullptr;
        SetAdvise(0, 0, nullptr);
        if (advise_holder_ != nullptr)
            advise_holder_->Release();
        if (site_ != nullptr)
            site_->Release();
        if (in_place_site_ != nullptr)
            in_place_site_->Release();
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        // IUnknown always maps to the IDispatch base, keeping object identity fixed. IOleWindow
        // comes through IOleInPlaceObject and IPersist through IPersistStreamInit.
        auto *dispatch = static_cast<IDispatch *>(this);
        auto *class_info = static_cast<IProvideClassInfo2 *>(this);
        auto *in_place = static_cast<IOleInPlaceObject *>(this);
        auto *view = static_cast<IViewObject2 *>(this);
        auto *stream = static_cast<IPersistStreamInit *>(this);
        return QueryFrom(
            {{IID_IUnknown, dispatch},
             {IID_IDispatch, dispatch},
             {kDispatchIid, dispatch},
             {IID_IProvideClassInfo, class_info},
             {IID_IProvideClassInfo2, class_info},
             {IID_IConnectionPointContainer, static_cast<IConnectionPointContainer *>(this)},
             {IID_IOleObject, static_cast<IOleObject *>(this)},
             {IID_IOleWindow, in_place},
             {IID_IOleInPlaceObject, in_place},
             {IID_IOleInPlaceActiveObject, static_cast<IOleInPlaceActiveObject *>(this)},
             {IID_IOleControl, static_cast<IOleControl *>(this)},
             {IID_IViewObject, view},
             {IID_IViewObject2, view},
             {IID_IPersist, stream},
             {IID_IPersistStreamInit, stream},
             {IID_IPersistPropertyBag, static_cast<IPersistPropertyBag *>(this)},
             {IID_ISpecifyPropertyPages, static_cast<ISpecifyPropertyPages *>(this)}},
            dispatch, iid, out);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return refs_.Add(); }
    STDMETHODIMP_(ULONG) Release() override { return refs_.Drop(this); }

    // IDispatch: the one dispatch table of the control.
    STDMETHODIMP GetTypeInfoCount(UINT *count) override {
        if (count == nullptr)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo **out) override {
        if (out == nullptr)
            return E_POINTER;
        if (index != 0)
            return DISP_E_BADINDEX;
        return LoadOwnTypeInfo(kDispatchIid, out);
    }
    // Both the interface id and the locale are ignored, since names are matched by the table
    // alone.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids) override {
        return TableIdsOfNames(table_, names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS *params,
                        VARIANT *result, EXCEPINFO *, UINT *arg_error) override {
        // The reader sends the scope's notifications to our window, and a host that runs no
        // message loop while its script waits (a script host) would never let them in: each call
        // first takes those already waiting, as a loop would. Inside a notification's own
        // handler there is none: the reader waits for that handler to return.
        MSG waiting;
        // PM_NOREMOVE leaves posted messages queued. Only messages sent from other threads are
        // delivered during this call.
        PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        // Held: a method (Disconnect, AboutBox) may let a host release us.
        AddRef();
        // Error details are not filled in; callers get the HRESULT and arg_error only.
        const HRESULT hr = TableInvoke(table_, member, flags, params, result, arg_error);
        Release();
        return hr;
    }

    // IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo **out) override {
        if (out == nullptr)
            return E_POINTER;
        return LoadOwnTypeInfo(kCtrlClsid, out);
    }
    STDMETHODIMP GetGUID(DWORD kind, GUID *guid) override {
        if (guid == nullptr)
            return E_POINTER;
        // Only the default source dispatch interface is known, and every other kind is refused as
        // an invalid argument.
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
            return E_INVALIDARG;
        *guid = kEventsIid;
        return S_OK;
    }

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints **out) override {
        if (out != nullptr)
            *out = nullptr;
        return E_NOTIMPL;
    }
    // Only the event interface has a point. The point's AddRef counts on the control, so the
    // returned pointer keeps the whole object alive.
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint **out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (iid != kEventsIid)
            return CONNECT_E_NOCONNECTION;
        *out = &points_;
        points_.AddRef();
        return S_OK;
    }

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite *site) override {
        Replace(site_, site);
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite **out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = site_;
        if (site_ != nullptr)
            site_->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    // Deactivation runs first, then the host's advise sinks hear of the close. The result of
    // deactivation is what gets returned.
    STDMETHODIMP Close(DWORD) override {
        const HRESULT hr = InPlaceDeactivate();
        if (advise_holder_ != nullptr)
            advise_holder_->SendOnClose();
        return hr;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker *) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker **out) override {
        if (out != nullptr)
            *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP InitFromData(IDataObject *, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject **out) override {
        if (out != nullptr)
            *out = nullptr;
        return E_NOTIMPL;
    }
    // Every showing verb activates in place, preferring the site passed with the verb over the
    // stored one. Hide only hides the window and keeps the in-place site. Unknown verbs get a
    // success code that marks them invalid.
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite *site, LONG, HWND parent,
                        LPCRECT where) override {
        switch (verb) {
            case OLEIVERB_PRIMARY:
            case OLEIVERB_SHOW:
            case OLEIVERB_INPLACEACTIVATE:
            case OLEIVERB_UIACTIVATE:
                return InPlaceActivate(site != nullptr ? site : site_, parent, where);
            case OLEIVERB_HIDE:
                ctrl_.HideInPlace();
                return S_OK;
            case OLEIVERB_PROPERTIES:
                return ShowProperties(parent);
            default:
                return OLEOBJ_S_INVALIDVERB;
        }
    }
    // OLE_S_USEREG asks the container to read verbs from the registry instead.
    STDMETHODIMP EnumVerbs(IEnumOLEVERB **) override { return OLE_S_USEREG; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID *clsid) override {
        if (clsid == nullptr)
            return E_POINTER;
        *clsid = kCtrlClsid;
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR *) override { return OLE_S_USEREG; }
    // The new extent is marked as modified so that it is written out on the next save.
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL *size) override {
        if (aspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        if (size == nullptr)
            return E_POINTER;
        ctrl_.SetExtent({static_cast<uint32_t>(size->cx), static_cast<uint32_t>(size->cy)});
        ctrl_.SetModifiedFlag();
        return S_OK;
    }
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL *size) override {
        if (aspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        if (size == nullptr)
            return E_POINTER;
        const activex::ControlBase::Extent extent = ctrl_.GetExtent();
        size->cx = static_cast<LONG>(extent.width);
        size->cy = static_cast<LONG>(extent.height);
        return S_OK;
    }
    // The host's advise sinks, kept by the system's advise holder.
    STDMETHODIMP Advise(IAdviseSink *sink, DWORD *cookie) override {
        if (sink == nullptr || cookie == nullptr)
            return E_POINTER;
        // The system's advise holder is created on the first Advise call and kept until
        // destruction.
        if (advise_holder_ == nullptr) {
            const HRESULT hr = CreateOleAdviseHolder(&advise_holder_);
            if (FAILED(hr))
                return hr;
        }
        return advise_holder_->Advise(sink, cookie);
    }
    STDMETHODIMP Unadvise(DWORD cookie) override {
        // With no holder, no Advise call has been made, so no cookie can match.
        return advise_holder_ != nullptr ? advise_holder_->Unadvise(cookie) : OLE_E_NOCONNECTION;
    }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA **out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        // With no holder, this succeeds with a null enumerator, meaning there is nothing to list.
        return advise_holder_ != nullptr ? advise_holder_->EnumAdvise(out) : S_OK;
    }
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD *status) override {
        if (status == nullptr)
            return E_POINTER;
        *status = aspect == DVASPECT_CONTENT ? QDR615_MISC_STATUS : 0;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LOGPALETTE *) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND *out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = ctrl_.GetWindow();
        // Fails while the control has no window, for example before in-place activation.
        return *out != nullptr ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // Does nothing unless the control is active in place. Once the site is dropped, a second call
    // is a no-op.
    STDMETHODIMP InPlaceDeactivate() override {
        if (in_place_site_ != nullptr) {
            ctrl_.HideInPlace();
            in_place_site_->OnInPlaceDeactivate();
            in_place_site_->Release();
            in_place_site_ = nullptr;
        }
        return S_OK;
    }
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    // The clip rectangle is ignored. The control is repositioned within its current parent window.
    STDMETHODIMP SetObjectRects(LPCRECT where, LPCRECT) override {
        if (where == nullptr)
            return E_POINTER;
        HWND parent = ::GetParent(ctrl_.GetWindow());
        ctrl_.ShowInPlace(parent, {where->left, where->top, where->right, where->bottom});
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
    // S_FALSE tells the host that no accelerator was handled here.
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow *, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO *info) override {
        if (info == nullptr)
            return E_POINTER;
        // Declares no accelerator table and no mnemonics.
        info->hAccel = nullptr;
        info->cAccel = 0;
        info->dwFlags = 0;
        return S_OK;
    }
    STDMETHODIMP OnMnemonic(LPMSG) override { return S_OK; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID) override { return S_OK; }
    STDMETHODIMP FreezeEvents(BOOL) override { return S_OK; }

    // IViewObject2: the screen composed into any device context.
    STDMETHODIMP Draw(DWORD aspect, LONG, void *, DVTARGETDEVICE *, HDC, HDC dc, LPCRECTL bounds,
                      LPCRECTL, BOOL(STDMETHODCALLTYPE *)(ULONG_PTR), ULONG_PTR) override {
        if (aspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        if (dc == nullptr || bounds == nullptr)
            return E_INVALIDARG;
        const int width = bounds->right - bounds->left;
        const int height = bounds->bottom - bounds->top;
        ctrl_.DrawToDevice(dc, {bounds->left, bounds->top}, {width, height}, {0, 0, width, height});
        return S_OK;
    }
    STDMETHODIMP GetColorSet(DWORD, LONG, void *, DVTARGETDEVICE *, HDC,
                             LOGPALETTE **set) override {
        if (set != nullptr)
            *set = nullptr;
        // S_FALSE reports that the control has no palette to offer.
        return S_FALSE;
    }
    STDMETHODIMP Freeze(DWORD, LONG, void *, DWORD *) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    // One view sink, told when the picture changes (a sample frame drawn);
    // a windowless host repaints on it.
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink *sink) override {
        // A sink must want the content aspect. A null sink clears the advise, and the stored
        // aspects and flags are reset to 0 with it.
        if (sink != nullptr && (aspects & DVASPECT_CONTENT) == 0)
            return DV_E_DVASPECT;
        Replace(view_sink_, sink);
        view_aspects_ = sink != nullptr ? aspects : 0;
        view_flags_ = sink != nullptr ? flags : 0;
        return S_OK;
    }
    STDMETHODIMP GetAdvise(DWORD *aspects, DWORD *flags, IAdviseSink **sink) override {
        if (aspects != nullptr)
            *aspects = view_aspects_;
        if (flags != nullptr)
            *flags = view_flags_;
        if (sink != nullptr) {
            *sink = view_sink_;
            if (view_sink_ != nullptr)
                view_sink_->AddRef();
        }
        return S_OK;
    }
    // The target device and index are ignored; the extent is the same one IOleObject reports.
    STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE *, LPSIZEL size) override {
        return static_cast<IOleObject *>(this)->GetExtent(aspect, size);
    }

    // IPersistStreamInit, IPersistPropertyBag: version 1.0 and the extent.
    STDMETHODIMP GetClassID(CLSID *clsid) override { return GetUserClassID(clsid); }
    STDMETHODIMP IsDirty() override { return ctrl_.IsModified() ? S_OK : S_FALSE; }
    STDMETHODIMP InitNew() override {
        ctrl_.OnResetState();
        return S_OK;
    }
    // The stream holds a native-order ULONG byte count followed by that many bytes. Counts above
    // 4096, or any short read, fail before anything reaches the control.
    STDMETHODIMP Load(IStream *stream) override {
        if (stream == nullptr)
            return E_POINTER;
        ULONG size = 0;
        ULONG read = 0;
        if (FAILED(stream->Read(&size, sizeof(size), &read)) || read != sizeof(size) ||
            size > 4096) {
            return E_FAIL;
        }
        std::vector<uint8_t> bytes(size);
        if (FAILED(stream->Read(bytes.data(), size, &read)) || read != size)
            return E_FAIL;
        return LoadBytes(bytes);
    }
    STDMETHODIMP Save(IStream *stream, BOOL clear_dirty) override {
        if (stream == nullptr)
            return E_POINTER;
        // Writes the same layout that Load reads: the count first, then the bytes from the
        // control's exchange.
        const std::vector<uint8_t> bytes = SaveBytes();
        const ULONG size = static_cast<ULONG>(bytes.size());
        if (FAILED(stream->Write(&size, sizeof(size), nullptr)) ||
            FAILED(stream->Write(bytes.data(), size, nullptr))) {
            return STG_E_CANTSAVE;
        }
        if (clear_dirty)
            ctrl_.SetModifiedFlag(false);
        return S_OK;
    }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER *size) override {
        if (size == nullptr)
            return E_POINTER;
        // Computes the size by serialising once, so it always matches what Save would write now.
        size->QuadPart = sizeof(ULONG) + SaveBytes().size();
        return S_OK;
    }
    // Each name is read as VT_I4 and converted in place to VT_UI4, then taken into saved in
    // kBagNames order. A missing or unconvertible value fails the whole load. The gathered bytes
    // go through the same LoadBytes path as a stream.
    STDMETHODIMP Load(IPropertyBag *bag, IErrorLog *log) override {
        if (bag == nullptr)
            return E_POINTER;
        com::PropertyExchange saved;
        for (const wchar_t *name : kBagNames) {
            VARIANT value;
            VariantInit(&value);
            V_VT(&value) = VT_I4;
            if (FAILED(bag->Read(name, &value, log)) ||
                FAILED(VariantChangeType(&value, &value, 0, VT_UI4))) {
                // Clears whatever the bag may have placed in value before returning.
                VariantClear(&value);
                return E_FAIL;
            }
            uint32_t number = V_UI4(&value);
            saved.exchange_u32(number);
        }
        return LoadBytes(saved.bytes());
    }
    // Replays the saved bytes one 32-bit value per name in kBagNames order, stopping early if the
    // bytes run out. Each value is written as VT_I4.
    STDMETHODIMP Save(IPropertyBag *bag, BOOL clear_dirty, BOOL) override {
        if (bag == nullptr)
            return E_POINTER;
        com::PropertyExchange bytes(SaveBytes());
        for (const wchar_t *name : kBagNames) {
            uint32_t number = 0;
            if (!bytes.exchange_u32(number))
                break;
            VARIANT value;
            VariantInit(&value);
            V_VT(&value) = VT_I4;
            V_I4(&value) = static_cast<LONG>(number);
            if (FAILED(bag->Write(name, &value)))
                return E_FAIL;
        }
        if (clear_dirty)
            ctrl_.SetModifiedFlag(false);
        return S_OK;
    }

    // ISpecifyPropertyPages: the one page, "General".
    STDMETHODIMP GetPages(CAUUID *pages) override {
        if (pages == nullptr)
            return E_POINTER;
        // The array comes from CoTaskMemAlloc, so the caller frees it with CoTaskMemFree, as
        // ShowProperties does.
        pages->pElems = static_cast<GUID *>(CoTaskMemAlloc(sizeof(GUID)));
        if (pages->pElems == nullptr) {
            pages->cElems = 0;
            return E_OUTOFMEMORY;
        }
        pages->cElems = 1;
        pages->pElems[0] = kPageClsid;
        return S_OK;
    }

    ULONG AddRefPoint() { return AddRef(); }
    ULONG ReleasePoint() { return Release(); }

private:
    // The in-place site is obtained, checked and told of activation only the first time. Later
    // calls just reposition the window. Only an exact S_OK from CanInPlaceActivate allows
    // activation.
    HRESULT InPlaceActivate(IOleClientSite *site, HWND parent, LPCRECT where) {
        if (site == nullptr)
            return E_INVALIDARG;
        if (in_place_site_ == nullptr) {
            IOleInPlaceSite *in_place = nullptr;
            if (FAILED(site->QueryInterface(IID_IOleInPlaceSite,
                                            reinterpret_cast<void **>(&in_place)))) {
                return E_FAIL;
            }
            if (in_place->CanInPlaceActivate() != S_OK) {
                in_place->Release();
                return E_FAIL;
            }
            in_place->OnInPlaceActivate();
            in_place_site_ = in_place;
        }
        // Without a rectangle, the position comes from the site's window context. The frame and
        // document windows it returns are released at once, since only the position is used.
        RECT place{};
        if (where != nullptr) {
            place = *where;
        } else {
            IOleInPlaceFrame *frame = nullptr;
            IOleInPlaceUIWindow *document = nullptr;
            RECT clip{};
            OLEINPLACEFRAMEINFO info{};
            info.cb = sizeof(info);
            in_place_site_->GetWindowContext(&frame, &document, &place, &clip, &info);
            if (frame != nullptr)
                frame->Release();
            if (document != nullptr)
                document->Release();
        }
        HWND host = parent;
        // When the verb gave no parent window, the site's own window is used.
        if (host == nullptr)
            in_place_site_->GetWindow(&host);
        ctrl_.ShowInPlace(host, {place.left, place.top, place.right, place.bottom});
        return S_OK;
    }

    // The property sheet with the control's pages, modal to `parent`.
    HRESULT ShowProperties(HWND parent) {
        CAUUID pages{};
        HRESULT hr = GetPages(&pages);
        if (FAILED(hr))
            return hr;
        // This passes the object's identity pointer, which is the IDispatch base, as the single
        // object the frame edits.
        IUnknown *self = static_cast<IDispatch *>(this);
        hr = OleCreatePropertyFrame(parent, 0, 0, TEXT(QDR615_TEXT_CTRL_NAME), 1, &self,
                                    pages.cElems, pages.pElems, LOCALE_USER_DEFAULT, 0, nullptr);
        // The page array is freed only after the modal frame returns, because the frame reads it
        // while open.
        CoTaskMemFree(pages.pElems);
        return hr;
    }

    // Sends one content-change notice to the view sink, using index -1 for all parts. With
    // ADVF_ONLYONCE the advise is then dropped, unless the sink replaced itself during the call.
    void ViewChanged() {
        if (view_sink_ == nullptr)
            return;
        // Held: the sink may drop its advise (and with it this reference).
        IAdviseSink *sink = view_sink_;
        sink->AddRef();
        sink->OnViewChange(DVASPECT_CONTENT, -1);
        if ((view_flags_ & ADVF_ONLYONCE) != 0 && view_sink_ == sink)
            SetAdvise(0, 0, nullptr);
        sink->Release();
    }

    // Serialises the control's properties into a fresh exchange and returns the resulting bytes.
    std::vector<uint8_t> SaveBytes() {
        com::PropertyExchange px;
        ctrl_.DoPropExchange(px);
        return px.bytes();
    }
    // Reads the properties back from bytes into the control. If the exchange reports an error,
    // this returns E_FAIL and leaves the modified flag untouched; success clears it.
    HRESULT LoadBytes(const std::vector<uint8_t> &bytes) {
        com::PropertyExchange px(bytes);
        ctrl_.DoPropExchange(px);
        if (!px.ok())
            return E_FAIL;
        ctrl_.SetModifiedFlag(false);
        return S_OK;
    }

    // As the first member, use_ is destroyed last, so the module counts as in use until every
    // other member is gone.
    ModuleUse use_;
    RefCount refs_;
    CQdr615Ctrl ctrl_;
    EventPoint points_;
    com::DispatchTable table_;
    // Each of these interface pointers holds one reference, released on replacement or in the
    // destructor.
    IOleClientSite *site_ = nullptr;
    IOleInPlaceSite *in_place_site_ = nullptr;
    IOleAdviseHolder *advise_holder_ = nullptr;
    IAdviseSink *view_sink_ = nullptr;
    DWORD view_aspects_ = 0;
    DWORD view_flags_ = 0;
};

STDMETHODIMP EventPoint::QueryInterface(REFIID iid, void **out) {
    return QueryFrom({{IID_IUnknown, static_cast<IConnectionPoint *>(this)},
                      {IID_IConnectionPoint, static_cast<IConnectionPoint *>(this)}},
                     this, iid, out);
}
STDMETHODIMP_(ULONG) EventPoint::AddRef() {
    return owner_.AddRefPoint();
}
STDMETHODIMP_(ULONG) EventPoint::Release() {
    return owner_.ReleasePoint();
}
STDMETHODIMP EventPoint::GetConnectionPointContainer(IConnectionPointContainer **out) {
    if (out == nullptr)
        return E_POINTER;
    return owner_.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(out));
}

}  // namespace

HRESULT GetControlClassObject(REFIID iid, void **out) {
    return ClassFactory<Qdr615CtrlObject>::Get(iid, out);
}

}  // namespace qdr615win
