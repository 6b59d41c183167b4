// The resources Explorer, the taskbar and the window show: the program's icon
// at every size from 16 to 256 px, the version resource from the one version
// number, and the window's large and small icons drawn from that icon.
#include <windows.h>
// After windows.h, which it builds on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "editor/version.h"
#include "tests/win32_window_test.h"
#include "win32_window/resource_ids.h"
#include "win32_window/wide_text.h"

namespace win32_window_tests {
namespace {

using win32_window::Wide;

// The widths an icon group lists (0 in the entry means 256).
std::set<int> IconGroupWidths(HMODULE module) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDI_EDITOR), RT_GROUP_ICON);
    if (found == nullptr) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
    std::uint16_t count = 0;
    std::memcpy(&count, bytes + 4, sizeof(count));
    constexpr std::size_t HeaderSize = 6;
    constexpr std::size_t EntrySize = 14;
    std::set<int> widths;
    for (std::size_t entry = 0; entry < count; ++entry) {
        const int width = bytes[HeaderSize + entry * EntrySize];
        widths.insert(width == 0 ? 256 : width);
    }
    return widths;
}

std::wstring VersionString(const std::wstring& file, const wchar_t* name) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return L"(no version resource)";
    std::vector<std::uint8_t> data(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return L"(unreadable)";
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
    if (!VerQueryValueW(data.data(), path.c_str(), &value, &length) || length == 0) {
        return L"(no " + std::wstring(name) + L")";
    }
    return std::wstring(static_cast<const wchar_t*>(value));
}

std::wstring ThisProgram() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// An icon drawn on white at the given size, as the title bar would draw it.
std::vector<std::uint32_t> Pixels(HICON icon, int size) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    RECT all{0, 0, size, size};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(first, first + static_cast<std::size_t>(size) * size);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

TEST(Win32Resources, TheIconHoldsEverySizeFrom16To256) {
    EXPECT_EQ(IconGroupWidths(GetModuleHandleW(nullptr)),
              (std::set<int>{16, 24, 32, 48, 64, 128, 256}));
}

TEST(Win32Resources, TheVersionResourceNamesTheProgramAndItsVersion) {
    const std::wstring program = ThisProgram();
    EXPECT_EQ(VersionString(program, L"ProductName"), L"ヌビラカ Editor");
    EXPECT_EQ(VersionString(program, L"FileDescription"), L"ヌビラカ Editor");
    EXPECT_EQ(VersionString(program, L"ProductVersion"), Wide(editor::Version));
    EXPECT_EQ(VersionString(program, L"FileVersion"), Wide(editor::Version));
    EXPECT_EQ(VersionString(program, L"OriginalFilename"), L"nubiraka-editor.exe");
    EXPECT_EQ(VersionString(program, L"LegalCopyright"),
              L"Copyright (c) 2026 ヌビラカ Editor contributors");
}

TEST_F(Win32WindowTest, TheWindowShowsTheProgramsIconLargeAndSmall) {
    struct Case {
        int classIndex;
        int widthMetric;
        int heightMetric;
    };
    for (const Case& c :
         {Case{GCLP_HICON, SM_CXICON, SM_CYICON}, Case{GCLP_HICONSM, SM_CXSMICON, SM_CYSMICON}}) {
        SCOPED_TRACE(c.classIndex);
        const int size = GetSystemMetrics(c.widthMetric);
        auto* shown = reinterpret_cast<HICON>(GetClassLongPtrW(form->Handle(), c.classIndex));
        ASSERT_NE(shown, nullptr);
        auto* own =
            static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_EDITOR),
                                          IMAGE_ICON, size, GetSystemMetrics(c.heightMetric), 0));
        ASSERT_NE(own, nullptr);
        const auto shownPixels = Pixels(shown, size);
        EXPECT_EQ(shownPixels, Pixels(own, size));
        EXPECT_NE(shownPixels, Pixels(LoadIconW(nullptr, IDI_APPLICATION), size));
        DestroyIcon(own);
    }
}

}  // namespace
}  // namespace win32_window_tests
