/*
 * Writes and removes the module's COM registration. RegisterServer and UnregisterServer find the
 * module's file path and, for the user scope, keep a UserClassesRoot alive for the whole call, so
 * that every HKEY_CLASSES_ROOT access below lands in the user's classes. They then hand off to
 * Register or Unregister. Register registers the embedded type library first and only then writes
 * the ClassValues entries. Unregister removes the type library's registration first and only then
 * deletes the four class and ProgID trees through RemoveClasses.
 */
#include "Registration.h"

#include <oleauto.h>
#include <olectl.h>

#include <string>
#include <string_view>
#include <vector>

#include "Guids.h"
#include "Qdr615ResourceText.h"
#include "win32/module_path.h"
#include "win32/text.h"

namespace qdr615win {

// StringFromGUID2 writes the braced form, 38 characters plus the terminator, so the 40-wide buffer
// holds it.
std::wstring GuidText(const GUID &guid) {
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

namespace {

// While alive, HKEY_CLASSES_ROOT of this process stands for the user's own
// classes, so that the type library's registration (which writes there) and
// ours both land under HKEY_CURRENT_USER\Software\Classes.
class UserClassesRoot {
public:
    // If the user classes key cannot be opened, key_ is reset and ok_ stays false, so the callers
    // return SELFREG_E_TYPELIB without writing anything.
    UserClassesRoot() {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key_, nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        // The override is process-wide, so every HKEY_CLASSES_ROOT call in this process goes to
        // key_ until the destructor undoes it.
        ok_ = RegOverridePredefKey(HKEY_CLASSES_ROOT, key_) == ERROR_SUCCESS;
    }
    // The mapping is undone before key_ is closed, and only if it was made.
    ~UserClassesRoot() {
        if (ok_) {
            RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        }
        if (key_) {
            RegCloseKey(key_);
        }
    }
    UserClassesRoot(const UserClassesRoot &) = delete;
    UserClassesRoot &operator=(const UserClassesRoot &) = delete;
    bool ok() const { return ok_; }

private:
    HKEY key_ = nullptr;
    bool ok_ = false;
};

// One REG_SZ value; several entries may share a key.
struct RegValue {
    std::wstring key;   // below the classes root
    std::wstring name;  // empty: the key's default value
    std::wstring value;
};

// The first failure stops the loop and leaves the earlier entries written, so the caller has to
// clean up. RegCreateKeyExW also creates any missing parent keys.
bool WriteValues(const std::vector<RegValue> &values) {
    for (const RegValue &entry : values) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, entry.key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr) != ERROR_SUCCESS) {
            return false;
        }
        // The byte count includes the terminating null, as REG_SZ needs: "Apartment" has 9
        // characters, so 10 × 2 = 20 bytes.
        const auto bytes = static_cast<DWORD>((entry.value.size() + 1) * sizeof(wchar_t));
        const LONG status =
            RegSetValueExW(key, entry.name.empty() ? nullptr : entry.name.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE *>(entry.value.c_str()), bytes);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS) {
            return false;
        }
    }
    return true;
}

// A key and everything below it; a key that is not there is no failure.
bool DeleteTree(const std::wstring &key) {
    // Not found counts as success for both calls. RegDeleteKeyW then removes the key itself if it
    // is still there.
    const LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        return false;
    }
    const LONG gone = RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
    return gone == ERROR_SUCCESS || gone == ERROR_FILE_NOT_FOUND;
}

std::wstring ClassKey(const GUID &clsid) {
    return L"CLSID\\" + GuidText(clsid);
}

// The control's class gets a Control marker key with an empty default value, MiscStatus and its
// aspect-1 value, a ToolboxBitmap32 value in the form "path, resource id", and TypeLib and
// "major.minor" Version values. The property page gets only the server, threading and ProgID
// entries. Each ProgID points back to its CLSID.
std::vector<RegValue> ClassValues(const std::wstring &path) {
    const std::wstring ctrl = ClassKey(kCtrlClsid);
    const std::wstring page = ClassKey(kPageClsid);
    const std::wstring ctrl_progid = win32::to_utf16(qdr615::automation::kCtrlProgId);
    const std::wstring page_progid = win32::to_utf16(qdr615::automation::kPropPageProgId);
    const qdr615::automation::TypeLibraryAttributes &lib = qdr615::automation::kTypeLibrary;
    return {
        {ctrl, L"", win32::to_utf16(QDR615_TEXT_CTRL_NAME)},
        {ctrl + L"\\InprocServer32", L"", path},
        {ctrl + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {ctrl + L"\\ProgID", L"", ctrl_progid},
        {ctrl + L"\\Control", L"", L""},
        {ctrl + L"\\MiscStatus", L"", L"0"},
        {ctrl + L"\\MiscStatus\\1", L"", std::to_wstring(QDR615_MISC_STATUS)},
        {ctrl + L"\\ToolboxBitmap32", L"", path + L", " + std::to_wstring(IDB_QDR615)},
        {ctrl + L"\\TypeLib", L"", GuidText(kLibId)},
        {ctrl + L"\\Version", L"", std::to_wstring(lib.major) + L"." + std::to_wstring(lib.minor)},
        {ctrl_progid, L"", win32::to_utf16(QDR615_TEXT_CTRL_NAME)},
        {ctrl_progid + L"\\CLSID", L"", GuidText(kCtrlClsid)},
        {page, L"", win32::to_utf16(QDR615_TEXT_PPG_NAME)},
        {page + L"\\InprocServer32", L"", path},
        {page + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {page + L"\\ProgID", L"", page_progid},
        {page_progid, L"", win32::to_utf16(QDR615_TEXT_PPG_NAME)},
        {page_progid + L"\\CLSID", L"", GuidText(kPageClsid)},
    };
}

bool RemoveClasses() {
    bool ok = true;
    for (const std::wstring &key :
         {ClassKey(kCtrlClsid), win32::to_utf16(qdr615::automation::kCtrlProgId),
          ClassKey(kPageClsid), win32::to_utf16(qdr615::automation::kPropPageProgId)}) {
        // DeleteTree is called before ok is tested, so every key is still tried after an earlier
        // one failed.
        ok = DeleteTree(key) && ok;
    }
    return ok;
}

HRESULT Register(const std::wstring &path) {
    ITypeLib *library = nullptr;
    // REGKIND_NONE loads the library without registering it, so RegisterTypeLib below is the only
    // registration.
    if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library))) {
        return SELFREG_E_TYPELIB;
    }
    // RegisterTypeLib takes a non-const path buffer, hence this copy.
    std::wstring full_path = path;
    const HRESULT registered = RegisterTypeLib(library, full_path.data(), nullptr);
    library->Release();
    if (FAILED(registered)) {
        return SELFREG_E_TYPELIB;
    }
    // On a class failure only the classes are rolled back; the type library stays registered.
    if (!WriteValues(ClassValues(path))) {
        RemoveClasses();
        return SELFREG_E_CLASS;
    }
    return S_OK;
}

// The library's registration is keyed by its own locale and system kind,
// which are read from the embedded copy.
HRESULT Unregister(const std::wstring &path) {
    ITypeLib *library = nullptr;
    if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library))) {
        return SELFREG_E_TYPELIB;
    }
    TLIBATTR *attr = nullptr;
    // The attributes are released before the library itself, and only when GetLibAttr succeeded.
    HRESULT removed = library->GetLibAttr(&attr);
    if (SUCCEEDED(removed)) {
        removed = UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid,
                                    attr->syskind);
        library->ReleaseTLibAttr(attr);
    }
    library->Release();
    if (FAILED(removed)) {
        return SELFREG_E_TYPELIB;
    }
    return RemoveClasses() ? S_OK : SELFREG_E_CLASS;
}

}  // namespace

// An empty module path is reported as SELFREG_E_TYPELIB. The scoped root outlives Register, so
// HKEY_CLASSES_ROOT is restored only after every write.
HRESULT RegisterServer(HMODULE module, RegistrationScope scope) {
    const std::wstring path = win32::module_path(module);
    if (path.empty()) {
        return SELFREG_E_TYPELIB;
    }
    if (scope == RegistrationScope::user) {
        UserClassesRoot root;
        return root.ok() ? Register(path) : SELFREG_E_TYPELIB;
    }
    return Register(path);
}

// Mirrors RegisterServer; the scope passed here must match the one used for registration, or the
// wrong tree is searched.
HRESULT UnregisterServer(HMODULE module, RegistrationScope scope) {
    const std::wstring path = win32::module_path(module);
    if (path.empty()) {
        return SELFREG_E_TYPELIB;
    }
    if (scope == RegistrationScope::user) {
        UserClassesRoot root;
        return root.ok() ? Unregister(path) : SELFREG_E_TYPELIB;
    }
    return Unregister(path);
}

}  // namespace qdr615win
