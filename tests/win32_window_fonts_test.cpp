// The form's fonts on any font set: the layout's faces where they are
// installed, the system's message font at the layout's height where they are
// not, and the digits standing in the middle of every number field.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "editor/form_layout.h"
#include "tests/win32_window_test.h"
#include "win32_window/newer_windows.h"
#include "win32_window/wide_text.h"

namespace win32_window_tests {
namespace {

using namespace fixture;
using win32_window::Wide;

std::wstring FaceOf(HWND window) {
    return FontOf(window).lfFaceName;
}

// The face the font mapper gives for a request by name: another one when the
// named face is not installed.
std::wstring FaceGivenFor(const std::wstring& face) {
    const HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(screen, font);
    wchar_t given[LF_FACESIZE] = {};
    GetTextFaceW(screen, LF_FACESIZE, given);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    return given;
}

// What a field's EDIT paints of its text: the rows, in the EDIT's window
// coordinates, where anything but the background is painted, and the pixels.
struct Ink {
    int top = 0;
    int bottom = 0;  // past the last row
    std::vector<COLORREF> pixels;
    bool Any() const { return bottom > top; }
};

Ink InkOf(HWND edit) {
    RECT client{};
    GetClientRect(edit, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC memory = CreateCompatibleDC(screen);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    SendMessageW(edit, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory),
                 PRF_CLIENT | PRF_ERASEBKGND);
    GdiFlush();
    Ink ink;
    const auto* pixel = static_cast<const DWORD*>(bits);
    ink.pixels.assign(pixel, pixel + client.right * client.bottom);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);

    const COLORREF background = GetSysColor(COLOR_WINDOW);
    const int backgroundSum = GetRValue(background) + GetGValue(background) + GetBValue(background);
    POINT origin{0, 0};
    ClientToScreen(edit, &origin);
    RECT frame{};
    GetWindowRect(edit, &frame);
    int first = -1;
    int last = -1;
    for (int row = 0; row < client.bottom; ++row) {
        for (int column = 0; column < client.right; ++column) {
            const DWORD value = ink.pixels[static_cast<std::size_t>(row * client.right + column)];
            const int sum =
                static_cast<int>((value & 0xFF) + ((value >> 8) & 0xFF) + ((value >> 16) & 0xFF));
            // Darker than the background by more than the faintest smoothing.
            if (backgroundSum - sum > 192) {
                if (first < 0) first = row;
                last = row;
            }
        }
    }
    if (first >= 0) {
        ink.top = origin.y - frame.top + first;
        ink.bottom = origin.y - frame.top + last + 1;
    }
    return ink;
}

// The rows inside the EDIT's border.
struct Inside {
    int top, bottom;
};
Inside InsideOf(HWND edit) {
    RECT frame{};
    GetWindowRect(edit, &frame);
    const int edge = GetSystemMetrics(SM_CYEDGE);
    return {edge, frame.bottom - frame.top - edge};
}

class FontsTest : public Win32WindowTest {
protected:
    HWND TickBox1() const { return Tick(1); }
    void SetFieldText(int number, const std::string& text) {
        SetText(number, text);
        Pump();
    }
    // The monitor's dpi changing, as Windows tells it.
    void ChangeDpi(UINT dpi) {
        RECT frame{};
        GetWindowRect(form->Handle(), &frame);
        SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&frame));
        Pump();
    }
};

class CentredDigitsTest : public FontsTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(CentredDigitsTest, DigitsStandInTheMiddleOfEveryNumberField) {
    const UINT dpi = GetParam();
    ChangeDpi(dpi);
    ASSERT_EQ(form->Dpi(), dpi);
    for (int number = 1; number <= editor::NumberFieldCount; ++number) {
        SetFieldText(number, "80");
        const Ink ink = InkOf(Edit(number));
        const Inside inside = InsideOf(Edit(number));
        ASSERT_TRUE(ink.Any()) << "field " << number;
        const int above = ink.top - inside.top;
        const int below = inside.bottom - ink.bottom;
        EXPECT_LE(std::abs(above - below), 1)
            << "field " << number << ": " << above << " px above the digits, " << below << " below";
    }
}

INSTANTIATE_TEST_SUITE_P(Monitors, CentredDigitsTest, ::testing::Values(96u, 192u));

// Where the layout's faces are installed (the tests' prefix has them as replacements).
TEST_F(FontsTest, TheLayoutsFacesAreKeptWhereTheyAreInstalled) {
    const std::wstring windowFace = Wide(editor::FormLayout.WindowFontFamily);
    const std::wstring tickBoxFace = Wide(editor::FormLayout.TickBoxFontFamily);
    ASSERT_EQ(FaceGivenFor(windowFace), windowFace) << "this prefix lacks the layout's face";
    EXPECT_EQ(FaceOf(Edit(1)), windowFace);
    EXPECT_EQ(FaceOf(TickBox1()), tickBoxFace);
}

// Run in a prefix whose font configuration holds only a Latin font.
class LatinOnlyFontsTest : public FontsTest {
protected:
    void SetUp() override {
        for (const std::string_view face :
             {editor::FormLayout.WindowFontFamily, editor::FormLayout.TickBoxFontFamily}) {
            ASSERT_NE(FaceGivenFor(Wide(face)), Wide(face))
                << "this prefix has the layout's face " << face;
        }
        FontsTest::SetUp();
    }
};

TEST_F(LatinOnlyFontsTest, TheMessageFontTakesTheLayoutsPlaceAtItsHeight) {
    const std::optional<LOGFONTW> message = win32_window::MessageFont(form->Dpi());
    ASSERT_TRUE(message.has_value());
    for (const HWND control : {Edit(1), Edit(4), TickBox1()}) {
        EXPECT_EQ(FaceOf(control), std::wstring(message->lfFaceName));
        EXPECT_EQ(FontOf(control).lfHeight, Scaled(editor::FormLayout.FontHeight, form->Dpi()));
    }
}

TEST_F(LatinOnlyFontsTest, EveryNumberFieldShowsEachDigit) {
    for (int number = 1; number <= editor::NumberFieldCount; ++number) {
        std::vector<std::vector<COLORREF>> drawn;
        for (char digit = '0'; digit <= '9'; ++digit) {
            const std::string text(1, digit);
            SetFieldText(number, text);
            EXPECT_EQ(FieldText(number), text);
            const Ink ink = InkOf(Edit(number));
            EXPECT_TRUE(ink.Any()) << "field " << number << " shows nothing for " << text;
            // A face without digits draws one and the same box for each.
            for (std::size_t other = 0; other < drawn.size(); ++other) {
                EXPECT_NE(ink.pixels, drawn[other])
                    << "field " << number << " draws " << text << " as it draws " << other;
            }
            drawn.push_back(ink.pixels);
        }
        const HDC dc = GetDC(Edit(number));
        const HGDIOBJ previous =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Edit(number), WM_GETFONT, 0, 0)));
        WORD glyphs[10] = {};
        GetGlyphIndicesW(dc, L"0123456789", 10, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
        // At the layout's height, not a bitmap face's own.
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading,
                  -Scaled(editor::FormLayout.FontHeight, form->Dpi()))
            << "field " << number;
        SelectObject(dc, previous);
        ReleaseDC(Edit(number), dc);
        for (int digit = 0; digit < 10; ++digit) {
            EXPECT_NE(glyphs[digit], 0xFFFF) << "field " << number << " has no glyph for " << digit;
        }
    }
}

}  // namespace
}  // namespace win32_window_tests
