// The Windows control's Save picture: a PNG from the imaging component,
// written whole, carrying the frame's settings as text chunks as the Linux
// control's pictures do; a file that cannot be written leaves nothing, and a
// save touches no other file beside its target.
#include "ScreenToolkit.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <wincodec.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace {

// The text chunks of a PNG file, key to value (tEXt; iTXt uncompressed).
std::map<std::string, std::string> TextChunks(const std::string &png) {
    std::map<std::string, std::string> texts;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length = length << 8 | static_cast<unsigned char>(png[at + i]);
        const std::string type = png.substr(at + 4, 4);
        const std::string data = png.substr(at + 8, length);
        if (type == "tEXt" || type == "iTXt") {
            const size_t zero = data.find('\0');
            const size_t text =
                type == "tEXt" ? zero + 1 : data.find('\0', data.find('\0', zero + 3) + 1) + 1;
            texts[data.substr(0, zero)] = data.substr(text);
        }
        at += 12 + length;
    }
    return texts;
}

std::string ReadAll(const std::wstring &path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A multithreaded apartment: it needs no window, so the test starts no
// desktop process (which would outlive the test holding its output).
struct ComApartment {
    ComApartment() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    ~ComApartment() { CoUninitialize(); }
};

qdr615screen::ScreenPicture Picture() {
    qdr615screen::ScreenPicture picture;
    picture.width = 512;
    picture.height = 256;
    picture.pixels.assign(512 * 256, 0xFF000000u);
    picture.pixels[10 * 512 + 20] = 0xFF00FF00u;
    picture.settings = {
        {"Title", "QDR615 capture"}, {"timebase", "0.5 ms/div"}, {"ch1 coupling", "AC"}};
    return picture;
}

TEST(SavePicture, PngWithTheSettingsAsTexts) {
    ComApartment com;
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"qdr615-shell-test.png";
    DeleteFileW(path.c_str());
    const auto shell = MakeScreenShell(nullptr);
    const qdr615screen::ScreenPicture picture = Picture();
    ASSERT_EQ(shell->WritePng(win32::to_utf8(path), picture), "");

    const std::string png = ReadAll(path);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const std::map<std::string, std::string> want(picture.settings.begin(), picture.settings.end());
    EXPECT_EQ(TextChunks(png), want);

    // The imaging component reads it back: size and a pixel.
    IWICImagingFactory *factory = nullptr;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                              CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                              reinterpret_cast<void **>(&factory)));
    IWICBitmapDecoder *decoder = nullptr;
    IWICBitmapFrameDecode *frame = nullptr;
    IWICFormatConverter *converter = nullptr;
    ASSERT_HRESULT_SUCCEEDED(factory->CreateDecoderFromFilename(
        path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand, &decoder));
    ASSERT_HRESULT_SUCCEEDED(decoder->GetFrame(0, &frame));
    ASSERT_HRESULT_SUCCEEDED(factory->CreateFormatConverter(&converter));
    ASSERT_HRESULT_SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR,
                                                   WICBitmapDitherTypeNone, nullptr, 0,
                                                   WICBitmapPaletteTypeCustom));
    UINT width = 0, height = 0;
    converter->GetSize(&width, &height);
    EXPECT_EQ(width, 512u);
    EXPECT_EQ(height, 256u);
    uint32_t pixels[2] = {};
    const WICRect row{20, 10, 2, 1};
    ASSERT_HRESULT_SUCCEEDED(converter->CopyPixels(&row, 8, 8, reinterpret_cast<BYTE *>(pixels)));
    EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(pixels[1] & 0xFFFFFFu, 0u);
    converter->Release();
    frame->Release();
    decoder->Release();
    factory->Release();
    DeleteFileW(path.c_str());
}

TEST(SavePicture, NothingLeftWhereTheFileCannotBeWritten) {
    ComApartment com;
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"qdr615-no-such-folder\\picture.png";
    const auto shell = MakeScreenShell(nullptr);
    EXPECT_NE(shell->WritePng(win32::to_utf8(path), Picture()), "");
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW((path + L".part").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A folder of its own under the temporary folder, removed with what it holds.
class ScratchFolder {
public:
    ScratchFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"qdr615-save-" + std::to_wstring(GetCurrentProcessId()) +
                L"-" + std::to_wstring(GetTickCount64());
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~ScratchFolder() {
        for (const std::wstring &name : Names()) {
            const std::wstring full = path_ + L"\\" + name;
            if (!DeleteFileW(full.c_str())) {
                RemoveDirectoryW(full.c_str());
            }
        }
        RemoveDirectoryW(path_.c_str());
    }
    const std::wstring &Path() const { return path_; }
    // What the folder holds, sorted.
    std::set<std::wstring> Names() const {
        std::set<std::wstring> names;
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            return names;
        }
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") {
                names.insert(name);
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }

private:
    std::wstring path_;
};

void WriteBytes(const std::wstring &path, const std::string &bytes) {
    std::ofstream out(path.c_str(), std::ios::binary);
    out << bytes;
}

// The temporary file of a save has a name of its own: a file of the user's
// that happens to be called "<target>.part" is neither overwritten nor removed.
TEST(SaveFile, TheUsersPartFileBesideTheTargetSurvives) {
    ScratchFolder folder;
    ASSERT_EQ(folder.Names().size(), 0u);
    const std::wstring target = folder.Path() + L"\\frame.csv";
    WriteBytes(target, "old");
    WriteBytes(target + L".part", "the user's own");
    const auto shell = MakeScreenShell(nullptr);
    ASSERT_EQ(shell->WriteFile(win32::to_utf8(target), "new frame"), "");
    EXPECT_EQ(ReadAll(target), "new frame");
    EXPECT_EQ(ReadAll(target + L".part"), "the user's own");
    EXPECT_EQ(folder.Names(), (std::set<std::wstring>{L"frame.csv", L"frame.csv.part"}));
}

// A save that cannot replace its target (a folder of that name) says why and
// leaves no temporary file behind.
TEST(SaveFile, AFailedSaveLeavesNoTemporaryFile) {
    ScratchFolder folder;
    const std::wstring target = folder.Path() + L"\\frame.csv";
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
    const auto shell = MakeScreenShell(nullptr);
    EXPECT_NE(shell->WriteFile(win32::to_utf8(target), "new frame"), "");
    EXPECT_EQ(folder.Names(), (std::set<std::wstring>{L"frame.csv"}));
}

}  // namespace
