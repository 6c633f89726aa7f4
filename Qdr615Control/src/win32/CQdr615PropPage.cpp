// CQdr615PropPage on the system's property frames: the page is dialog
// resource 200 with the caption string 200 ("General"). It has no fields, so
// it is never dirty and applying it changes nothing on the controls it shows.
#include "CQdr615PropPage.h"

#include <ocidl.h>
#include <olectl.h>

#include <cwchar>
#include <vector>

#include "ComObject.h"
#include "ModuleCount.h"
#include "Qdr615ResourceText.h"

namespace qdr615win {
namespace {

// The page has no controls to handle; returning TRUE on WM_INITDIALOG lets the dialog manager set
// the focus.
INT_PTR CALLBACK PageProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A modeless child dialog of the frame's window, built from this module's template; it is null
// when creation fails.
HWND CreatePage(HWND parent) {
    return CreateDialogParamW(ModuleHandle(), MAKEINTRESOURCEW(IDD_PROPPAGE_QDR615), parent,
                              PageProc, 0);
}

// The dialog's 250 x 62 units in pixels: a unit is a quarter of the average
// character width and an eighth of the height of the dialog's font, as the
// dialog manager lays it out.
SIZE PageSize() {
    // Measures with an 8-point font at the screen's vertical dpi. The negative height asks for a
    // character height, for example -11 at 96 dpi.
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontW(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0,
                             0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE letters{};
    static const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32W(dc, kAlphabet, 52, &letters);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    // letters.cx / 26 is twice the average width of the 52 letters, so adding 1 and halving rounds
    // it: 416 gives 8. With a tmHeight of 13, the page is 500 x 101 pixels.
    const int unit_x = (letters.cx / 26 + 1) / 2;
    const int unit_y = metrics.tmHeight;
    return {MulDiv(250, unit_x, 4), MulDiv(62, unit_y, 8)};
}

class CQdr615PropPage final : public IPropertyPage {
public:
    // Destroys the window, then releases the held objects and the site, so a page released while
    // still active holds nothing afterwards.
    ~CQdr615PropPage() {
        Deactivate();
        SetObjects(0, nullptr);
        SetPageSite(nullptr);
    }

    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        // IUnknown and IPropertyPage share one pointer, since the class has a single base.
        return QueryFrom({{IID_IUnknown, static_cast<IPropertyPage *>(this)},
                          {IID_IPropertyPage, static_cast<IPropertyPage *>(this)}},
                         this, iid, out);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return refs_.Add(); }
    STDMETHODIMP_(ULONG) Release() override { return refs_.Drop(this); }

    STDMETHODIMP SetPageSite(IPropertyPageSite *site) override {
        Replace(site_, site);
        return S_OK;
    }
    // The window is made on the first activation and kept until Deactivate; Move then places it in
    // where.
    STDMETHODIMP Activate(HWND parent, LPCRECT where, BOOL) override {
        if (where == nullptr)
            return E_POINTER;
        if (window_ == nullptr)
            window_ = CreatePage(parent);
        if (window_ == nullptr)
            return E_FAIL;
        return Move(where);
    }
    STDMETHODIMP Deactivate() override {
        if (window_ != nullptr) {
            DestroyWindow(window_);
            window_ = nullptr;
        }
        return S_OK;
    }
    STDMETHODIMP GetPageInfo(PROPPAGEINFO *info) override {
        if (info == nullptr)
            return E_POINTER;
        wchar_t text[64];
        // LoadStringW returns the length without the terminating null and truncates to fit 64
        // characters; zero means the string is missing. The title is copied with its null into
        // task memory, which the caller frees.
        const int length = LoadStringW(ModuleHandle(), IDS_QDR615_PPG_CAPTION, text, 64);
        if (length <= 0)
            return E_FAIL;
        auto *title = static_cast<wchar_t *>(CoTaskMemAlloc((length + 1) * sizeof(wchar_t)));
        if (title == nullptr)
            return E_OUTOFMEMORY;
        wmemcpy(title, text, length + 1);
        info->cb = sizeof(*info);
        info->pszTitle = title;
        info->size = PageSize();
        info->pszDocString = nullptr;
        info->pszHelpFile = nullptr;
        info->dwHelpContext = 0;
        return S_OK;
    }
    // Releases the previous objects before taking the new ones; null entries are skipped, and a
    // count of 0 only clears the list.
    STDMETHODIMP SetObjects(ULONG count, IUnknown **objects) override {
        if (count > 0 && objects == nullptr)
            return E_POINTER;
        for (IUnknown *object : objects_)
            object->Release();
        objects_.clear();
        for (ULONG i = 0; i < count; ++i) {
            if (objects[i] != nullptr) {
                objects[i]->AddRef();
                objects_.push_back(objects[i]);
            }
        }
        return S_OK;
    }
    STDMETHODIMP Show(UINT command) override {
        if (window_ == nullptr)
            return E_UNEXPECTED;
        ShowWindow(window_, static_cast<int>(command));
        return S_OK;
    }
    STDMETHODIMP Move(LPCRECT where) override {
        if (where == nullptr)
            return E_POINTER;
        if (window_ == nullptr)
            return E_UNEXPECTED;
        // where gives two corners, while MoveWindow takes a size: (10, 20)-(260, 82) becomes 250 x
        // 62 at (10, 20), repainted at once.
        MoveWindow(window_, where->left, where->top, where->right - where->left,
                   where->bottom - where->top, TRUE);
        return S_OK;
    }
    // No field is exchanged: nothing to mark dirty, nothing to write back.
    STDMETHODIMP IsPageDirty() override { return S_FALSE; }
    STDMETHODIMP Apply() override { return S_OK; }
    STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG *message) override {
        if (message == nullptr)
            return E_POINTER;
        // IsDialogMessageW gives the page's dialog its keyboard navigation; S_OK tells the frame
        // the message was used.
        return window_ != nullptr && IsDialogMessageW(window_, message) ? S_OK : S_FALSE;
    }

private:
    ModuleUse use_;
    RefCount refs_;
    IPropertyPageSite *site_ = nullptr;
    std::vector<IUnknown *> objects_;
    HWND window_ = nullptr;
};

}  // namespace

HRESULT GetPageClassObject(REFIID iid, void **out) {
    // Each call makes a new factory; Get keeps only the reference that the query hands back.
    return ClassFactory<CQdr615PropPage>::Get(iid, out);
}

}  // namespace qdr615win
