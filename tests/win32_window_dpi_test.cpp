// The form at other monitor DPIs: every place and font scales.
#include <windows.h>
// After windows.h, which they build on.
#include <gtest/gtest.h>

#include "editor/form_layout.h"
#include "tests/win32_window_test.h"
#include "win32_window/control_ids.h"

namespace win32_window_tests {
namespace {

using namespace fixture;
using win32_window::ControlId;

class DpiTest : public Win32WindowTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(DpiTest, EverythingScalesWhenTheMonitorsDpiChanges) {
    const UINT dpi = GetParam();
    const HWND window = form->Handle();
    RECT frame{};
    GetWindowRect(window, &frame);
    RECT suggested{frame.left + 10, frame.top + 20, frame.left + 10 + Scaled(320, dpi),
                   frame.top + 20 + Scaled(240, dpi)};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    Pump();

    EXPECT_EQ(form->Dpi(), dpi);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(BoundsOf(client), (Bounds{0, 0, Scaled(305, dpi), Scaled(213, dpi)}));
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, suggested.left);
    EXPECT_EQ(frame.top, suggested.top);
    for (std::size_t index = 0; index < editor::Controls.size(); ++index) {
        const editor::ControlLayout& control = editor::Controls[index];
        const HWND item = Item(ControlId(index));
        RECT place = PlaceOf(item);
        if (control.Kind == editor::ControlKind::NumberField) {
            place = Union(place, PlaceOf(form->Field(FieldAt(index)).UpDown()));
        }
        EXPECT_EQ(BoundsOf(place),
                  (Bounds{Scaled(control.Left, dpi), Scaled(control.Top, dpi),
                          Scaled(control.Left + control.Width, dpi) - Scaled(control.Left, dpi),
                          Scaled(control.Top + control.Height, dpi) - Scaled(control.Top, dpi)}))
            << control.Name;
        EXPECT_EQ(FontOf(item).lfHeight, Scaled(-12, dpi)) << control.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(Monitors, DpiTest, ::testing::Values(96u, 120u, 144u, 192u));

}  // namespace
}  // namespace win32_window_tests
