// The form as it stands: every control where the layout table puts it, the
// window fixed and centred, the focus and the tab order.
#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <gtest/gtest.h>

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

class LayoutTest : public Win32WindowTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LayoutTest, ControlStandsAsTheTableSays) {
    const editor::ControlLayout& control = editor::Controls[GetParam()];
    const HWND window = Item(ControlId(GetParam()));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(GetParent(window), form->Handle());
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    const Bounds expected{control.Left, control.Top, control.Width, control.Height};
    RECT place = PlaceOf(window);

    switch (control.Kind) {
        case editor::ControlKind::PushButton:
            EXPECT_EQ(ClassOf(window), "Button");
            EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);  // never the default button
            EXPECT_EQ(Text(window), control.Text);
            break;
        case editor::ControlKind::TickBox:
            EXPECT_EQ(ClassOf(window), "Button");
            EXPECT_EQ(style & BS_TYPEMASK, BS_AUTOCHECKBOX);
            EXPECT_EQ(Text(window), control.Text);
            EXPECT_EQ(SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED, control.Ticked);
            break;
        case editor::ControlKind::StaticText:
            EXPECT_EQ(ClassOf(window), "Static");
            EXPECT_EQ(Text(window), control.Text);
            break;
        case editor::ControlKind::NumberField: {
            EXPECT_EQ(ClassOf(window), "Edit");
            EXPECT_EQ(Text(window), "0");
            const HWND arrows = form->Field(FieldAt(GetParam())).UpDown();
            EXPECT_EQ(ClassOf(arrows), "msctls_updown32");
            EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(arrows, UDM_GETBUDDY, 0, 0)), window);
            EXPECT_EQ(GetWindowLongW(arrows, GWL_STYLE) & (UDS_SETBUDDYINT | UDS_ARROWKEYS), 0)
                << "the text is the field's own";
            EXPECT_EQ(GetWindowLongW(arrows, GWL_STYLE) & WS_TABSTOP, 0);
            place = Union(place, PlaceOf(arrows));
            break;
        }
    }
    EXPECT_EQ(BoundsOf(place), expected);
    EXPECT_EQ((style & WS_TABSTOP) != 0, control.TabOrder.has_value());

    const LOGFONTW font = FontOf(window);
    const bool tickBoxFont = control.Kind == editor::ControlKind::TickBox ||
                             control.Kind == editor::ControlKind::StaticText;
    EXPECT_EQ(Utf8(font.lfFaceName), tickBoxFont ? "ＭＳ ゴシック" : "ＭＳ Ｐゴシック");
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
}

INSTANTIATE_TEST_SUITE_P(EveryControl, LayoutTest,
                         ::testing::Range(std::size_t{0}, editor::Controls.size(), std::size_t{1}),
                         [](const ::testing::TestParamInfo<std::size_t>& row) {
                             return std::string(editor::Controls[row.param].Name);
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
    SetFocus(Item(ControlId("Button1")));
    std::vector<std::string> order;
    for (int step = 0; step < 12; ++step) {
        const int id = GetDlgCtrlID(GetFocus());
        order.push_back(
            id >= win32_window::FirstControlId
                ? std::string(
                      editor::Controls[static_cast<std::size_t>(id - win32_window::FirstControlId)]
                          .Name)
                : "id " + std::to_string(id));
        Key(WM_KEYDOWN, VK_TAB);
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"Button1", "Button2", "Button3", "Button4", "CSpinEdit1",
                                        "CSpinEdit2", "CSpinEdit3", "CSpinEdit4", "CSpinEdit5",
                                        "CSpinEdit6", "CSpinEdit7", "Button1"}));
}

}  // namespace
}  // namespace win32_window_tests
