// The module's side of Qdr615Control.ocx as hosts meet it (ocx_client module):
// the unload test, persistence through a stream and a property bag, the
// property page and its frame, the advise sinks, and create/connect/destroy
// cycles that must leave no handles or GDI/USER objects behind.
#include "ocx_module_checks.h"

#include <windows.h>

#include <ocidl.h>
#include <ole2.h>
#include <commctrl.h>
#include <olectl.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ocx_client_support.h"

namespace ocx_client {
namespace {

// Cleared by any failed Check and never set back, so RunModuleChecks returns false if any single
// check failed.
bool g_ok = true;

// Prints one "ok" or "FAILED" line per check and keeps going after a failure, so a run lists every
// result instead of stopping at the first bad one.
void Check(bool good, const char *what) {
    std::printf("%s: %s\n", good ? "ok" : "FAILED", what);
    if (!good)
        g_ok = false;
}

// Creates the control in-process by its ProgID and returns its IDispatch holding one reference,
// which the caller must Release; returns nullptr if the ProgID does not resolve or creation fails.
IDispatch *NewControl() {
    CLSID clsid{};
    IDispatch *ctl = nullptr;
    if (FAILED(CLSIDFromProgID(L"QDR615CONTROL.Qdr615Ctrl.1", &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void **>(&ctl)))) {
        return nullptr;
    }
    return ctl;
}

// Returns the interface with one added reference, or nullptr when the object does not expose it.
template <class T>
T *Query(IUnknown *object, const IID &iid) {
    T *out = nullptr;
    return SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void **>(&out))) ? out : nullptr;
}

// Reads a property through the support module's Call. Any result that is not a non-null BSTR,
// including one left VT_EMPTY, becomes an empty string. VariantClear frees the returned BSTR once
// it has been copied into the std::wstring.
std::wstring GetText(IDispatch *object, const wchar_t *name) {
    VARIANT result;
    VariantInit(&result);
    Call(object, name, DISPATCH_PROPERTYGET, nullptr, &result);
    std::wstring text = V_VT(&result) == VT_BSTR && V_BSTR(&result) ? V_BSTR(&result) : L"";
    VariantClear(&result);
    return text;
}

// VariantClear frees the BSTR allocated here after the put, so a control that keeps the text must
// hold its own copy.
void PutText(IDispatch *object, const wchar_t *name, const wchar_t *text) {
    VARIANT arg;
    VariantInit(&arg);
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = SysAllocString(text);
    Call(object, name, DISPATCH_PROPERTYPUT, &arg, nullptr);
    VariantClear(&arg);
}

// DllCanUnloadNow: S_OK only once no object, connection point, page or
// factory lock of the module lives.
void CheckUnload(const wchar_t *ocx) {
    // The module is loaded directly so that its own DllCanUnloadNow and DllGetClassObject can be
    // called without going through COM; FreeLibrary at the end drops this extra load count.
    HMODULE module = LoadLibraryW(ocx);
    using CanUnload = HRESULT(WINAPI *)();
    using GetObject = HRESULT(WINAPI *)(REFCLSID, REFIID, void **);
    auto can_unload = reinterpret_cast<CanUnload>(
        reinterpret_cast<void *>(GetProcAddress(module, "DllCanUnloadNow")));
    auto get_object = reinterpret_cast<GetObject>(
        reinterpret_cast<void *>(GetProcAddress(module, "DllGetClassObject")));
    CLSID ctl_clsid{}, page_clsid{};
    // If either export or either ProgID is missing, one failed check stands for the whole unload
    // test.
    if (can_unload == nullptr || get_object == nullptr ||
        FAILED(CLSIDFromProgID(L"QDR615CONTROL.Qdr615Ctrl.1", &ctl_clsid)) ||
        FAILED(CLSIDFromProgID(L"QDR615CONTROL.Qdr615PropPage.1", &page_clsid))) {
        Check(false, "the module's exports and class ids");
        return;
    }
    struct Step {
        const char *what;
        HRESULT want;
    };
    // Each step records the module's answer at that moment next to the expected one. All answers
    // are checked only after every step has run, so a wrong answer partway through does not keep
    // the later steps from running and being reported.
    std::vector<std::pair<Step, HRESULT>> seen;
    auto note = [&](const char *what, HRESULT want) {
        seen.push_back({{what, want}, can_unload()});
    };
    // No object exists yet, even with the module loaded, so it must already answer that it can
    // unload.
    note("nothing alive", S_OK);
    IClassFactory *factory = nullptr;
    get_object(ctl_clsid, IID_IClassFactory, reinterpret_cast<void **>(&factory));
    // Holding a class factory alone has to count as something alive.
    note("a factory held", S_FALSE);
    // The lock outlives the factory released just below. It is undone through a second factory
    // obtained later, so the test expects the lock to be counted by the module rather than by one
    // factory instance.
    factory->LockServer(TRUE);
    IUnknown *object = nullptr;
    factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void **>(&object));
    factory->Release();
    note("a factory lock and an object", S_FALSE);
    get_object(ctl_clsid, IID_IClassFactory, reinterpret_cast<void **>(&factory));
    factory->LockServer(FALSE);
    factory->Release();
    note("an object", S_FALSE);
    // The connection point is found through the class info's default source interface, so the
    // events IID never has to be written out here.
    IConnectionPointContainer *container =
        Query<IConnectionPointContainer>(object, IID_IConnectionPointContainer);
    IProvideClassInfo2 *info = Query<IProvideClassInfo2>(object, IID_IProvideClassInfo2);
    IID events{};
    info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events);
    info->Release();
    IConnectionPoint *point = nullptr;
    container->FindConnectionPoint(events, &point);
    container->Release();
    // The control is released before its connection point, so the point by itself must still keep
    // the module from unloading.
    object->Release();
    note("the object's connection point", S_FALSE);
    point->Release();
    // Factory, lock, object and point are all gone at this point, so the module must answer S_OK
    // again.
    note("all released", S_OK);
    // The same holds for the property page class: its single instance must also count as alive.
    get_object(page_clsid, IID_IClassFactory, reinterpret_cast<void **>(&factory));
    IUnknown *page = nullptr;
    factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void **>(&page));
    factory->Release();
    note("a property page", S_FALSE);
    page->Release();
    note("the page released", S_OK);
    // Example: "nothing alive" expects S_OK (0), so a module that answered S_FALSE there prints
    // 0x00000001 on its FAILED line.
    for (const auto &[step, got] : seen) {
        char line[160];
        std::snprintf(line, sizeof line, "DllCanUnloadNow with %s: 0x%08lx", step.what,
                      static_cast<unsigned long>(got));
        Check(got == step.want, line);
    }
    FreeLibrary(module);
}

// A property bag of named VARIANTs, as form designers keep controls.
class Bag final : public IPropertyBag {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        *out = iid == IID_IUnknown || iid == IID_IPropertyBag ? this : nullptr;
        return *out != nullptr ? S_OK : E_NOINTERFACE;
    }
    // AddRef and Release return fixed values. Each bag lives on the stack and is destroyed at the
    // end of its scope, not by a count.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // A missing name answers E_INVALIDARG. The caller gets its own copy of the value, which it has
    // to clear.
    STDMETHODIMP Read(LPCOLESTR name, VARIANT *value, IErrorLog *) override {
        const auto found = values.find(name);
        if (found == values.end())
            return E_INVALIDARG;
        return VariantCopy(value, &found->second);
    }
    // Stores a private copy under the name. The bag has no destructor, so CheckPersistence clears
    // these copies by hand.
    STDMETHODIMP Write(LPCOLESTR name, VARIANT *value) override {
        VARIANT copy;
        VariantInit(&copy);
        VariantCopy(&copy, value);
        values[name] = copy;
        return S_OK;
    }
    // Reads the value and converts it to a 32-bit integer in place. Both a missing name and a
    // failed conversion give -1. For example, a _Version stored as VT_I4 0x10000 gives 65536.
    long Number(const wchar_t *name) {
        VARIANT value;
        VariantInit(&value);
        if (FAILED(Read(name, &value, nullptr)) ||
            FAILED(VariantChangeType(&value, &value, 0, VT_I4)))
            return -1;
        return V_I4(&value);
    }
    // Keyed by std::wstring, so names are matched case-sensitively.
    std::map<std::wstring, VARIANT> values;
};

// Returns the control's content extent in IOleObject's HIMETRIC units, or 0 by 0 if GetExtent
// leaves it untouched.
SIZEL Extent(IUnknown *object) {
    SIZEL size{};
    IOleObject *ole = Query<IOleObject>(object, IID_IOleObject);
    ole->GetExtent(DVASPECT_CONTENT, &size);
    ole->Release();
    return size;
}

// Saved, then loaded into a fresh control: version 1.0 and the extent come
// back, nothing of the scope's settings; another stored version loads and is
// saved again as 1.0.
void CheckPersistence() {
    // The first control is saved, the second loads that stream, and the third takes the altered
    // streams and the property bag.
    IDispatch *first = NewControl();
    IDispatch *second = NewControl();
    IDispatch *third = NewControl();
    if (first == nullptr || second == nullptr || third == nullptr) {
        Check(false, "three controls made by their ProgID");
        return;
    }
    IOleObject *ole = Query<IOleObject>(first, IID_IOleObject);
    SIZEL wanted{8000, 3000};
    ole->SetExtent(DVASPECT_CONTENT, &wanted);
    ole->Release();
    const SIZEL saved_extent = Extent(first);
    // ComPort is given a non-default value only so that the load below can show it is not carried
    // over: a fresh control reads COM1.
    PutText(first, L"ComPort", L"COM9");

    IPersistStreamInit *save = Query<IPersistStreamInit>(first, IID_IPersistStreamInit);
    IPersistStreamInit *load = Query<IPersistStreamInit>(second, IID_IPersistStreamInit);
    IStream *stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    // Setting the extent must mark the control dirty. Save with fClearDirty TRUE clears that flag,
    // so IsDirty must then answer S_FALSE.
    Check(save->IsDirty() == S_OK, "a control whose extent was set is dirty");
    Check(save->Save(stream, TRUE) == S_OK && save->IsDirty() == S_FALSE,
          "IPersistStreamInit::Save, and clean after it");
    LARGE_INTEGER start{};
    // Save leaves the stream position at the end of its data, so the stream is rewound before
    // Load.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    Check(load->Load(stream) == S_OK, "IPersistStreamInit::Load into a new control");
    const SIZEL loaded_extent = Extent(second);
    std::printf("extent saved %ldx%ld, loaded %ldx%ld\n", saved_extent.cx, saved_extent.cy,
                loaded_extent.cx, loaded_extent.cy);
    // Requiring cx above 2000 shows that the 8000 set earlier took hold. The loaded extent must
    // then match the saved one exactly.
    Check(saved_extent.cx > 2000 && loaded_extent.cx == saved_extent.cx &&
              loaded_extent.cy == saved_extent.cy,
          "the extent comes back");
    Check(GetText(second, L"ComPort") == L"COM1", "ComPort is not persisted (COM1 after loading)");

    // The stream: a byte count, then version, extent x, y, stock word.
    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream, &memory);
    // GlobalSize reports the size of the allocation, which can exceed the bytes written, so only
    // the leading fields are relied on.
    std::vector<unsigned char> bytes(GlobalSize(memory));
    std::memcpy(bytes.data(), GlobalLock(memory), bytes.size());
    GlobalUnlock(memory);
    stream->Release();
    DWORD version = 0;
    // The version is the second 32-bit word, after the byte count. 0x00010000 holds major 1 in the
    // high word and minor 0 in the low word, that is 1.0.
    std::memcpy(&version, bytes.data() + 4, 4);
    Check(bytes.size() >= 8 && version == 0x00010000, "the stream carries version 1.0");

    struct Case {
        const char *what;
        size_t keep;    // bytes of the stream kept
        DWORD version;  // written over the stored one
        HRESULT load;   // Load's result
    };
    // Each case rebuilds a stream from the saved bytes: it is cut to `keep` bytes, its leading
    // count is rewritten as keep minus 4, and its version word is replaced.
    const Case cases[] = {
        {"a stream of version 2.3 loads", bytes.size(), 0x00020003, S_OK},
        {"a stream of version 0.9 loads", bytes.size(), 0x00000009, S_OK},
        {"a stream cut inside the extent is refused", 10, 0x00010000, E_FAIL},
    };
    IPersistStreamInit *other = Query<IPersistStreamInit>(third, IID_IPersistStreamInit);
    for (const Case &c : cases) {
        std::vector<unsigned char> changed(bytes.begin(), bytes.begin() + c.keep);
        // Example: keep 10 gives a count of 6. That covers the 4 version bytes and only 2 bytes of
        // the extent, so Load must refuse it with E_FAIL.
        const DWORD body = static_cast<DWORD>(c.keep - 4);
        std::memcpy(changed.data(), &body, 4);
        std::memcpy(changed.data() + 4, &c.version, 4);
        IStream *in = nullptr;
        CreateStreamOnHGlobal(nullptr, TRUE, &in);
        in->Write(changed.data(), static_cast<ULONG>(changed.size()), nullptr);
        in->Seek(start, STREAM_SEEK_SET, nullptr);
        const HRESULT hr = other->Load(in);
        in->Release();
        bool good = hr == c.load;
        // A stream that loaded is saved again, and its version word must read 0x00010000 whatever
        // version it was loaded from.
        if (good && hr == S_OK) {
            IStream *out = nullptr;
            CreateStreamOnHGlobal(nullptr, TRUE, &out);
            other->Save(out, TRUE);
            HGLOBAL saved = nullptr;
            GetHGlobalFromStream(out, &saved);
            DWORD again = 0;
            std::memcpy(&again, static_cast<unsigned char *>(GlobalLock(saved)) + 4, 4);
            GlobalUnlock(saved);
            out->Release();
            good = again == 0x00010000;
        }
        Check(good, c.what);
    }
    other->Release();

    // The same through a property bag.
    IPersistPropertyBag *bag_save = Query<IPersistPropertyBag>(first, IID_IPersistPropertyBag);
    IPersistPropertyBag *bag_load = Query<IPersistPropertyBag>(third, IID_IPersistPropertyBag);
    Bag bag;
    // With both flags TRUE, Save writes every property, including _Version, _ExtentX and _ExtentY,
    // into the bag.
    Check(bag_save->Save(&bag, TRUE, TRUE) == S_OK, "IPersistPropertyBag::Save");
    std::printf("bag: _Version %ld, _ExtentX %ld, _ExtentY %ld\n", bag.Number(L"_Version"),
                bag.Number(L"_ExtentX"), bag.Number(L"_ExtentY"));
    Check(bag.Number(L"_Version") == 0x10000 && bag.Number(L"_ExtentX") == saved_extent.cx &&
              bag.Number(L"_ExtentY") == saved_extent.cy,
          "the bag holds version 1.0 and the extent");
    // Overwrites the stored _Version's VT_I4 data so that it reads 2.3 before the third control
    // loads the bag.
    V_I4(&bag.values[L"_Version"]) = 0x00020003;
    Check(bag_load->Load(&bag, nullptr) == S_OK && Extent(third).cx == saved_extent.cx,
          "IPersistPropertyBag::Load of version 2.3 into another control");
    Bag again;
    bag_load->Save(&again, TRUE, TRUE);
    Check(again.Number(L"_Version") == 0x10000, "saved again as version 1.0");
    Bag empty;
    // A bag with no names gives Load nothing to read, and it must fail.
    Check(FAILED(bag_load->Load(&empty, nullptr)), "an empty bag is refused");
    // Clears the copies that Write made in the two filled bags; the empty bag holds none.
    for (auto *bag_values : {&bag.values, &again.values})
        for (auto &[name, value] : *bag_values)
            VariantClear(&value);
    bag_save->Release();
    bag_load->Release();
    save->Release();
    load->Release();
    first->Release();
    second->Release();
    third->Release();
}

// The property frame's window: read while it is shown, again at each tick
// until its tab and page are there or the deadline passes, then closed with OK.
struct FrameSeen {
    std::wstring caption;
    std::wstring tab;
    // Counts the timer calls; it is printed as "looks".
    int ticks = 0;
    // Number of tabs in the frame's tab control; stays 0 until that control is found.
    int tabs = 0;
    bool body = false;
    // GetTickCount64 value after which ReadFrame closes the frame with whatever it has found.
    ULONGLONG deadline = 0;
};
// Global because the timer callback and the enumeration callbacks reach it without a context
// pointer.
FrameSeen g_frame;

BOOL CALLBACK FindBody(HWND child, LPARAM) {
    wchar_t text[256] = L"";
    GetWindowTextW(child, text, 256);
    if (std::wcsncmp(text, L"TODO: Place controls", 20) == 0 && IsWindowVisible(child))
        g_frame.body = true;
    return TRUE;
}

// Stores the first visible dialog-class ("#32770") window of this thread in *found and returns
// FALSE, which ends the enumeration.
BOOL CALLBACK FindFrame(HWND window, LPARAM found) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    if (std::wcscmp(name, L"#32770") != 0 || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND *>(found) = window;
    return FALSE;
}

// DoVerb does not return while the frame is open. This thread timer, dispatched by the frame's own
// message loop every 100 ms, is how the test reads the frame and then closes it.
void CALLBACK ReadFrame(HWND, UINT, UINT_PTR timer, DWORD) {
    ++g_frame.ticks;
    HWND frame = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindFrame, reinterpret_cast<LPARAM>(&frame));
    if (frame == nullptr)
        return;  // not shown yet
    wchar_t text[256] = L"";
    GetWindowTextW(frame, text, 256);
    g_frame.caption = text;
    // Reads only tab 0's text, reusing the buffer that held the caption.
    if (HWND tabs = FindWindowExW(frame, nullptr, L"SysTabControl32", nullptr)) {
        g_frame.tabs = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 256;
        text[0] = L'\0';
        SendMessageW(tabs, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        g_frame.tab = text;
    }
    EnumChildWindows(frame, FindBody, 0);
    // Keeps polling while the tab control or the page text is missing, until the deadline. After
    // the deadline it closes the frame anyway, and the check judges what was found.
    if ((g_frame.tabs == 0 || !g_frame.body) && GetTickCount64() < g_frame.deadline)
        return;  // the page not laid out yet
    // The timer is killed before OK is posted so that it cannot fire again once the frame is gone.
    KillTimer(nullptr, timer);
    // Posting IDOK presses OK, which applies the page and ends the frame, so DoVerb can return.
    PostMessageW(frame, WM_COMMAND, IDOK, 0);
}

// ISpecifyPropertyPages names the page; the Properties verb shows it in the
// system's property frame under "General"; OK applies it and, the page having
// no fields, changes nothing on the control.
void CheckPropertyPage() {
    IDispatch *ctl = NewControl();
    CLSID page_clsid{};
    CLSIDFromProgID(L"QDR615CONTROL.Qdr615PropPage.1", &page_clsid);
    ISpecifyPropertyPages *specify =
        ctl != nullptr ? Query<ISpecifyPropertyPages>(ctl, IID_ISpecifyPropertyPages) : nullptr;
    CAUUID pages{};
    // GetPages allocates pElems with the task allocator. If GetPages was never called, pElems
    // stays nullptr, which CoTaskMemFree accepts.
    Check(specify != nullptr && specify->GetPages(&pages) == S_OK && pages.cElems == 1 &&
              pages.pElems[0] == page_clsid,
          "ISpecifyPropertyPages names one page, the property page's class");
    CoTaskMemFree(pages.pElems);
    if (specify != nullptr)
        specify->Release();
    IPropertyPage *page = nullptr;
    PROPPAGEINFO info{};
    const HRESULT made = CoCreateInstance(page_clsid, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IPropertyPage, reinterpret_cast<void **>(&page));
    // If creation failed, `described` carries the creation error, so the single printed pair shows
    // which step failed.
    const HRESULT described = SUCCEEDED(made) ? page->GetPageInfo(&info) : made;
    std::printf("page made 0x%08lx, described 0x%08lx\n", static_cast<unsigned long>(made),
                static_cast<unsigned long>(described));
    // IsPageDirty is reached only after described == S_OK, so by short-circuit page is non-null
    // there.
    Check(described == S_OK && info.pszTitle != nullptr &&
              std::wcscmp(info.pszTitle, L"General") == 0 && info.size.cx > 0 && info.size.cy > 0 &&
              page->IsPageDirty() == S_FALSE,
          "the page by its ProgID: title \"General\", a size, never dirty");
    std::printf("page size %ldx%ld pixels\n", info.size.cx, info.size.cy);
    CoTaskMemFree(info.pszTitle);
    if (page != nullptr)
        page->Release();
    if (ctl == nullptr)
        return;

    // COM4 is set so the check can see that pressing OK on the field-less page leaves it
    // unchanged.
    PutText(ctl, L"ComPort", L"COM4");
    IOleObject *ole = Query<IOleObject>(ctl, IID_IOleObject);
    g_frame.deadline = GetTickCount64() + 30000;
    // A timer with no window: ReadFrame runs whenever this thread dispatches messages, including
    // inside the frame's modal loop.
    SetTimer(nullptr, 0, 100, ReadFrame);
    const HRESULT shown = ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr);
    ole->Release();
    std::printf(
        "frame caption \"%ls\" (%d looks), %d tab(s), tab \"%ls\", page text %s; "
        "DoVerb 0x%08lx\n",
        g_frame.caption.c_str(), g_frame.ticks, g_frame.tabs, g_frame.tab.c_str(),
        g_frame.body ? "shown" : "missing", static_cast<unsigned long>(shown));
    Check(SUCCEEDED(shown) && g_frame.tabs == 1 && g_frame.tab == L"General" && g_frame.body,
          "the Properties verb shows one page \"General\" with its text");
    Check(GetText(ctl, L"ComPort") == L"COM4", "OK on the page leaves ComPort as it was");
    ctl->Release();
}

// Counts the view and object notifications a host gets.
class AdviseSink final : public IAdviseSink {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        *out = iid == IID_IUnknown || iid == IID_IAdviseSink ? this : nullptr;
        return *out != nullptr ? S_OK : E_NOINTERFACE;
    }
    // Keeps real counts, unlike the bag, so the test can see whether the control still holds the
    // sink. The count starts at 1 for the test's own stack object.
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP_(void) OnDataChange(FORMATETC *, STGMEDIUM *) override {}
    STDMETHODIMP_(void) OnViewChange(DWORD, LONG) override { ++view_changes; }
    STDMETHODIMP_(void) OnRename(IMoniker *) override {}
    STDMETHODIMP_(void) OnSave() override {}
    STDMETHODIMP_(void) OnClose() override { ++closes; }
    ULONG refs = 1;
    int view_changes = 0;
    int closes = 0;
};

// Walks the enumerator to its end, releasing the sink reference in each STATDATA, then releases
// the enumerator itself. Returns the number of entries, or 0 for a nullptr list.
int Count(IEnumSTATDATA *list) {
    int n = 0;
    STATDATA data{};
    while (list != nullptr && list->Next(1, &data, nullptr) == S_OK) {
        if (data.pAdvSink != nullptr)
            data.pAdvSink->Release();
        ++n;
    }
    if (list != nullptr)
        list->Release();
    return n;
}

// IOleObject's advise sinks (listed, removed, told of Close) and the view's
// one sink, told of every sample frame drawn.
void CheckAdvise(const wchar_t *port) {
    IDispatch *ctl = NewControl();
    if (ctl == nullptr) {
        Check(false, "a control by its ProgID");
        return;
    }
    IOleObject *ole = Query<IOleObject>(ctl, IID_IOleObject);
    IViewObject2 *view = Query<IViewObject2>(ctl, IID_IViewObject2);
    // Both sinks live on the stack. The refs checks at the end confirm that the control has let go
    // of them before they go out of scope.
    AdviseSink object_sink, view_sink;
    DWORD cookie = 0;
    IEnumSTATDATA *list = nullptr;
    // Count releases the enumerator, so it is called only in the same expression that obtained it.
    Check(ole->Advise(&object_sink, &cookie) == S_OK && ole->EnumAdvise(&list) == S_OK &&
              Count(list) == 1,
          "IOleObject::Advise, one sink listed");
    Check(view->SetAdvise(DVASPECT_CONTENT, 0, &view_sink) == S_OK, "IViewObject::SetAdvise");
    DWORD aspects = 0;
    IAdviseSink *got = nullptr;
    // GetAdvise hands back an added reference to the sink, which is released just below.
    Check(view->GetAdvise(&aspects, nullptr, &got) == S_OK && got == &view_sink &&
              aspects == DVASPECT_CONTENT,
          "IViewObject::GetAdvise gives the sink back");
    if (got != nullptr)
        got->Release();
    PutText(ctl, L"ComPort", port);
    VARIANT result;
    VariantInit(&result);
    Call(ctl, L"Connect", DISPATCH_METHOD, nullptr, &result);
    // Asks for at least two view changes, more than one repaint, while connected; `changed` is
    // PumpUntil's answer.
    const bool changed = PumpUntil([&] { return view_sink.view_changes >= 2; });
    std::printf("view changes while connected: %d\n", view_sink.view_changes);
    Check(changed, "the view sink is told as sample frames arrive");
    Call(ctl, L"Disconnect", DISPATCH_METHOD, nullptr, nullptr);
    // A null sink replaces the stored one. refs back at 1 shows the control released its
    // reference.
    view->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
    Check(view_sink.refs == 1, "SetAdvise with no sink lets the old one go");
    // Close must call OnClose on the advised sink exactly once.
    ole->Close(OLECLOSE_NOSAVE);
    Check(object_sink.closes == 1, "Close tells the advised sink");
    list = nullptr;
    // `list` is reset so that a failed EnumAdvise leaves nullptr, which Count treats as 0. A
    // second Unadvise with the same cookie must answer OLE_E_NOCONNECTION.
    Check(ole->Unadvise(cookie) == S_OK && ole->EnumAdvise(&list) == S_OK && Count(list) == 0 &&
              ole->Unadvise(cookie) == OLE_E_NOCONNECTION,
          "IOleObject::Unadvise: none left, twice refused");
    view->Release();
    ole->Release();
    ctl->Release();
    // After the last Release, the object sink's count must be back to the test's own 1.
    Check(object_sink.refs == 1, "the control holds no sink once released");
}

// What the system counts, and our own counts beside it where the system
// gives nothing (Wine's GetGuiResources and GetProcessHandleCount report 0):
// open handles found by asking each handle value, and the process's windows,
// the message-only ones included.
struct Figures {
    // The system's figures; Measure's calls leave them at 0 if they report nothing.
    DWORD gdi = 0, user = 0, handles = 0;
    // The test's own counts, filled by ProbeHandles and CountWindows.
    int probed_handles = 0, windows = 0;
};

// Asks GetHandleInformation about each multiple of 4 below 0x10000. Kernel handle values are
// multiples of 4, so each open handle in that range counts once.
int ProbeHandles() {
    int n = 0;
    for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
        DWORD flags = 0;
        n += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
    }
    return n;
}

BOOL CALLBACK CountChildren(HWND, LPARAM count) {
    ++*reinterpret_cast<int *>(count);
    return TRUE;
}

// Counts a window of this process together with all its descendants, since EnumChildWindows also
// walks grandchildren.
BOOL CALLBACK CountOwnWindow(HWND window, LPARAM count) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
        ++*reinterpret_cast<int *>(count);
        EnumChildWindows(window, CountChildren, count);
    }
    return TRUE;
}

// EnumWindows does not list message-only windows, so those under HWND_MESSAGE are walked
// separately with FindWindowExW.
int CountWindows() {
    int n = 0;
    EnumWindows(CountOwnWindow, reinterpret_cast<LPARAM>(&n));
    for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w != nullptr;
         w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) {
        CountOwnWindow(w, reinterpret_cast<LPARAM>(&n));
    }
    return n;
}

// Takes all five figures together. Where the system's three stay 0, they compare equal before and
// after, and the test's own counts decide.
Figures Measure() {
    Figures f;
    f.gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    f.user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    GetProcessHandleCount(GetCurrentProcess(), &f.handles);
    f.probed_handles = ProbeHandles();
    f.windows = CountWindows();
    return f;
}

// The own counts see what they must: one more event, one more window.
void CheckCounters() {
    // Checks the test's own counters first: one event and one message-only STATIC window must each
    // raise their count by one and drop it again once destroyed.
    const Figures before = Measure();
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const Figures during = Measure();
    DestroyWindow(window);
    CloseHandle(event);
    const Figures after = Measure();
    Check(during.probed_handles == before.probed_handles + 1 &&
              after.probed_handles == before.probed_handles &&
              during.windows == before.windows + 1 && after.windows == before.windows,
          "the own counts see one event and one window come and go");
}

// `cycles` times: made, connected to the scope, destroyed while connected.
void CheckCycles(const wchar_t *port, int cycles) {
    // One cycle makes a control, sets the port, calls Connect, pumps, and releases the control
    // without Disconnect. It returns true when Connect's result converts to a nonzero integer.
    auto cycle = [port] {
        IDispatch *ctl = NewControl();
        if (ctl == nullptr)
            return false;
        PutText(ctl, L"ComPort", port);
        VARIANT result;
        VariantInit(&result);
        Call(ctl, L"Connect", DISPATCH_METHOD, nullptr, &result);
        VariantChangeType(&result, &result, 0, VT_I4);
        Pump(0);
        ctl->Release();
        return V_I4(&result) != 0;
    };
    // The first cycles load what stays loaded (the device library, COM's
    // and the type library's caches): counted from after them.
    for (int i = 0; i < 5; ++i)
        cycle();
    // Measured after the five warm-up cycles, so only growth caused by the counted cycles shows.
    const Figures before = Measure();
    int connected = 0;
    for (int i = 0; i < cycles; ++i)
        connected += cycle() ? 1 : 0;
    const Figures after = Measure();
    std::printf(
        "%d cycles, %d connected: GetGuiResources GDI %lu -> %lu, USER %lu -> %lu; "
        "GetProcessHandleCount %lu -> %lu; handles probed %d -> %d; windows %d -> %d\n",
        cycles, connected, before.gdi, after.gdi, before.user, after.user, before.handles,
        after.handles, before.probed_handles, after.probed_handles, before.windows, after.windows);
    // Slack: a few objects that the system's own threads (COM's RPC and
    // the window manager's) make or free at moments of their own; a leak
    // of one per cycle would show 200.
    constexpr int kSlack = 8;
    Check(connected == cycles, "every cycle connected");
    // Only growth is limited; a drop below the starting figures passes. DWORD{kSlack} keeps the
    // comparisons unsigned, like the system figures.
    Check(after.gdi <= before.gdi + DWORD{kSlack} && after.user <= before.user + DWORD{kSlack} &&
              after.handles <= before.handles + DWORD{kSlack} &&
              after.probed_handles <= before.probed_handles + kSlack &&
              after.windows <= before.windows + kSlack,
          "no growth of GDI, USER objects, handles or windows beyond a slack of 8");
}

}  // namespace

// The checks run in a fixed order, each even after earlier failures. CheckCounters runs before
// CheckCycles, so the counters are proven before they judge leaks. The caller must already have
// initialized COM on this thread, since CoCreateInstance is used throughout.
bool RunModuleChecks(const wchar_t *port, const wchar_t *ocx) {
    CheckUnload(ocx);
    CheckPersistence();
    CheckPropertyPage();
    CheckAdvise(port);
    CheckCounters();
    CheckCycles(port, 200);
    return g_ok;
}

}  // namespace ocx_client
