// The form on a Windows older than 10 version 1607, played by hiding the
// functions that came later: it stands at the system DPI, its client area
// keeps its size, and it asks for the newer functions only while it runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/form_layout.h"
#include "tests/win32_window_test.h"
#include "win32_window/newer_windows.h"

namespace win32_window_tests {
namespace {

using fixture::Scaled;

std::vector<std::string> askedFor;

FARPROC NothingNewer(const char* name) {
    askedFor.emplace_back(name);
    return nullptr;
}

UINT WINAPI At144(HWND /*window*/) {
    return 144;
}

// Windows 10 before 1703: GetDpiForWindow, but none of the others.
FARPROC OnlyGetDpiForWindowAt144(const char* name) {
    askedFor.emplace_back(name);
    if (std::string_view(name) != "GetDpiForWindow") return nullptr;
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&At144));
}

UINT SystemDpi() {
    const HDC screen = GetDC(nullptr);
    const UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    return dpi;
}

bool Asked(const char* name) {
    return std::find(askedFor.begin(), askedFor.end(), name) != askedFor.end();
}

class OlderWindowsTest : public Win32WindowTest {
protected:
    void SetUp() override {
        askedFor.clear();
        win32_window::SetFunctionLookup(Lookup());
        Win32WindowTest::SetUp();
    }
    void TearDown() override {
        Win32WindowTest::TearDown();
        win32_window::SetFunctionLookup(nullptr);
    }
    virtual win32_window::FunctionLookup Lookup() const { return &NothingNewer; }

    void ExpectFormAt(UINT dpi) const {
        EXPECT_EQ(form->Dpi(), dpi);
        RECT client{};
        GetClientRect(form->Handle(), &client);
        EXPECT_EQ(client.right, Scaled(editor::FormLayout.ClientWidth, dpi));
        EXPECT_EQ(client.bottom, Scaled(editor::FormLayout.ClientHeight, dpi));
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Edit(1), WM_GETFONT, 0, 0)), sizeof(font),
                   &font);
        EXPECT_EQ(font.lfHeight, Scaled(editor::FormLayout.FontHeight, dpi));
    }
};

TEST_F(OlderWindowsTest, WithoutTheNewerFunctionsTheFormStandsAtTheSystemDpi) {
    EXPECT_TRUE(Asked("GetDpiForWindow"));
    EXPECT_TRUE(Asked("AdjustWindowRectExForDpi"));
    ExpectFormAt(SystemDpi());
}

TEST_F(OlderWindowsTest, AMonitorDpiChangeStillScalesTheForm) {
    // Windows 8.1 tells a per-monitor program its new dpi, and has none of the functions.
    RECT frame{};
    GetWindowRect(form->Handle(), &frame);
    SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(192, 192),
                 reinterpret_cast<LPARAM>(&frame));
    fixture::Pump();
    ExpectFormAt(192);
}

TEST_F(OlderWindowsTest, WithoutSystemParametersInfoForDpiTheMessageFontStillComes) {
    const std::optional<LOGFONTW> font = win32_window::MessageFont(96);
    EXPECT_TRUE(Asked("SystemParametersInfoForDpi"));
    ASSERT_TRUE(font.has_value());
    EXPECT_NE(font->lfFaceName[0], L'\0');
}

// Run only in the prefix at 144 dpi (tests/CMakeLists.txt), where the system
// DPI is not the 96 that a form ignoring it would stand at.
using HighSystemDpiOlderWindowsTest = OlderWindowsTest;

TEST_F(HighSystemDpiOlderWindowsTest, WithoutTheNewerFunctionsTheFormStandsAt144) {
    ASSERT_EQ(SystemDpi(), 144u) << "the prefix's LogPixels";
    ExpectFormAt(144);
}

class OnlyGetDpiForWindowTest : public OlderWindowsTest {
protected:
    win32_window::FunctionLookup Lookup() const override { return &OnlyGetDpiForWindowAt144; }
};

TEST_F(OnlyGetDpiForWindowTest, TheDpiTheWindowReportsIsTheOneTheFormTakes) {
    ExpectFormAt(144);
}

}  // namespace
}  // namespace win32_window_tests
