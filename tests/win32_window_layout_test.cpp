// The form as it stands: every control where the window's design puts it, the
// window fixed and centred, the focus and the tab order.
#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "editor/form_layout.h"
#include "tests/win32_window_test.h"
#include "win32_window/control_ids.h"
#include "win32_window/wide_text.h"

namespace win32_window_tests {
namespace {

using namespace fixture;
using win32_window::ControlId;
using win32_window::Utf8;

// ---- Layout -----------------------------------------------------------------

// The window as drawn for the player at 96 dpi, in client pixels: each
// control's kind, text, place and size (a number field with its arrows), and
// its first tick; written out here, not read from the program's table.
enum class Kind { Button, Field, TickBox, Label };
struct Placed {
    int id;
    const char* name;
    Kind kind;
    const char* text;
    Bounds bounds;
    bool ticked;
};
const Placed Drawn[] = {
    {ControlId("Button1"), "Button1", Kind::Button, "選択", {216, 16, 73, 25}, false},
    {ControlId("Button2"), "Button2", Kind::Button, "推奨", {216, 48, 73, 25}, false},
    {ControlId("Button3"), "Button3", Kind::Button, "実行", {216, 80, 73, 25}, false},
    {ControlId("Button4"), "Button4", Kind::Button, "終了", {216, 112, 73, 25}, false},
    {ControlId("Button5"), "Button5", Kind::Button, "元に戻す", {216, 144, 73, 25}, false},
    {ControlId("CSpinEdit1"), "CSpinEdit1", Kind::Field, "0", {112, 16, 73, 21}, false},
    {ControlId("CSpinEdit2"), "CSpinEdit2", Kind::Field, "0", {112, 40, 73, 21}, false},
    {ControlId("CSpinEdit3"), "CSpinEdit3", Kind::Field, "0", {112, 72, 73, 21}, false},
    {ControlId("CSpinEdit4"), "CSpinEdit4", Kind::Field, "0", {112, 104, 73, 21}, false},
    {ControlId("CSpinEdit5"), "CSpinEdit5", Kind::Field, "0", {112, 128, 73, 21}, false},
    {ControlId("CSpinEdit6"), "CSpinEdit6", Kind::Field, "0", {112, 152, 73, 21}, false},
    {ControlId("CSpinEdit7"), "CSpinEdit7", Kind::Field, "0", {112, 176, 73, 21}, false},
    {ControlId("CheckBox1"), "CheckBox1", Kind::TickBox, "資金（GOLD）", {16, 18, 89, 17}, true},
    {ControlId("CheckBox2"), "CheckBox2", Kind::TickBox, "心臓（HP）", {16, 42, 73, 17}, true},
    {ControlId("CheckBox3"), "CheckBox3", Kind::TickBox, "カード", {16, 74, 57, 17}, true},
    {ControlId("CheckBox4"), "CheckBox4", Kind::TickBox, "レベル", {16, 130, 57, 17}, false},
    {ControlId("CheckBox5"), "CheckBox5", Kind::TickBox, "経験値", {16, 154, 57, 17}, true},
    {ControlId("CheckBox6"), "CheckBox6", Kind::TickBox, "総ＮＰ", {16, 178, 57, 17}, false},
    {ControlId("Label1"), "Label1", Kind::Label, "武将選択", {16, 108, 48, 12}, false},
};

void PrintTo(const Placed& control, std::ostream* out) {
    *out << control.name;
}

class LayoutTest : public Win32WindowTest, public ::testing::WithParamInterface<Placed> {};

TEST_P(LayoutTest, ControlStandsWhereTheWindowIsDrawn) {
    const Placed& control = GetParam();
    const HWND window = Item(control.id);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(GetParent(window), form->Handle());
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_EQ(Text(window), control.text);
    RECT place = PlaceOf(window);

    switch (control.kind) {
        case Kind::Button:
            EXPECT_EQ(ClassOf(window), "Button");
            EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);  // never the default button
            break;
        case Kind::TickBox:
            EXPECT_EQ(ClassOf(window), "Button");
            EXPECT_EQ(style & BS_TYPEMASK, BS_AUTOCHECKBOX);
            EXPECT_EQ(SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED, control.ticked);
            break;
        case Kind::Label:
            EXPECT_EQ(ClassOf(window), "Static");
            break;
        case Kind::Field: {
            EXPECT_EQ(ClassOf(window), "Edit");
            const HWND arrows = form->Field(FieldAt(static_cast<std::size_t>(
                                                control.id - win32_window::FirstControlId)))
                                    .UpDown();
            EXPECT_EQ(ClassOf(arrows), "msctls_updown32");
            EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(arrows, UDM_GETBUDDY, 0, 0)), window);
            EXPECT_EQ(GetWindowLongW(arrows, GWL_STYLE) & (UDS_SETBUDDYINT | UDS_ARROWKEYS), 0)
                << "the text is the field's own";
            EXPECT_EQ(GetWindowLongW(arrows, GWL_STYLE) & WS_TABSTOP, 0);
            place = Union(place, PlaceOf(arrows));
            break;
        }
    }
    EXPECT_EQ(BoundsOf(place), control.bounds);
    // Tab visits the buttons and the fields only.
    const bool tabStop = control.kind == Kind::Button || control.kind == Kind::Field;
    EXPECT_EQ((style & WS_TABSTOP) != 0, tabStop);

    const LOGFONTW font = FontOf(window);
    const bool monospaced = control.kind == Kind::TickBox || control.kind == Kind::Label;
    EXPECT_EQ(Utf8(font.lfFaceName), monospaced ? "ＭＳ ゴシック" : "ＭＳ Ｐゴシック");
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
}

INSTANTIATE_TEST_SUITE_P(EveryControl, LayoutTest, ::testing::ValuesIn(Drawn),
                         [](const ::testing::TestParamInfo<Placed>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(Win32WindowTest, TheWindowIsFixedCentredAndCaptioned) {
    DestroyForm();
    form = std::make_unique<TForm1>();
    Form1 = form.get();
    const HWND window = form->Handle();
    EXPECT_FALSE(IsWindowVisible(window)) << "built hidden, shown by the program";
    ShowWindow(window, SW_SHOW);
    Pump();

    EXPECT_EQ(ClassOf(window), "TForm1");
    EXPECT_EQ(Text(window), "ヌビラカ Editor");
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(BoundsOf(client), (Bounds{0, 0, 305, 213}));
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_NE(style & WS_SYSMENU, 0);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0);
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
    EXPECT_EQ(style & WS_THICKFRAME, 0) << "not resizable";
    EXPECT_EQ(GetMenu(window), nullptr);

    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_LE(std::abs((frame.left + frame.right) - (monitor.rcWork.left + monitor.rcWork.right)),
              1);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (monitor.rcWork.top + monitor.rcWork.bottom)),
              1);
}

TEST_F(Win32WindowTest, TheFocusGoesToTheFirstButtonAndComesBackWhereItWas) {
    SetFocus(form->Handle());  // as activation does
    EXPECT_EQ(GetFocus(), Item(ControlId("Button1")));

    SetFocus(Edit(3));
    // Another window of the program takes the activation, as a message box does, and gives it back.
    const HWND other = CreateWindowExW(0, WC_STATICW, L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetFocus(other);
    EXPECT_EQ(GetFocus(), other);
    SetFocus(form->Handle());
    EXPECT_EQ(GetFocus(), Edit(3));
    DestroyWindow(other);
}

TEST_F(Win32WindowTest, TabVisitsTheButtonsThenTheFieldsAndNeverATickBox) {
    const auto tabbed = [this](int steps) {
        SetFocus(Item(ControlId("Button1")));
        std::vector<std::string> order;
        for (int step = 0; step < steps; ++step) {
            const int id = GetDlgCtrlID(GetFocus());
            order.push_back(
                id >= win32_window::FirstControlId
                    ? std::string(editor::Controls[static_cast<std::size_t>(
                                                       id - win32_window::FirstControlId)]
                                      .Name)
                    : "id " + std::to_string(id));
            Key(WM_KEYDOWN, VK_TAB);
        }
        return order;
    };
    // 元に戻す once a save is picked, right after 終了.
    EXPECT_EQ(tabbed(12),
              (std::vector<std::string>{"Button1", "Button2", "Button3", "Button4", "CSpinEdit1",
                                        "CSpinEdit2", "CSpinEdit3", "CSpinEdit4", "CSpinEdit5",
                                        "CSpinEdit6", "CSpinEdit7", "Button1"}));
    Select(WriteFile("ヌビラカSA.QXD", SaveFixture::Standard()));
    EXPECT_EQ(tabbed(13),
              (std::vector<std::string>{"Button1", "Button2", "Button3", "Button4", "Button5",
                                        "CSpinEdit1", "CSpinEdit2", "CSpinEdit3", "CSpinEdit4",
                                        "CSpinEdit5", "CSpinEdit6", "CSpinEdit7", "Button1"}));
}

}  // namespace
}  // namespace win32_window_tests
