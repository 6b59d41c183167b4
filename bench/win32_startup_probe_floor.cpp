// The fair floor for the editor's start-up: the same window with the same 18
// platform controls from the layout table, the same manifest (themed common
// controls 6), icon and fonts, and nothing else: no engine, no work areas, no
// game folder, no number field rules.
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <string>

#include "bench/win32_probe_signal.h"
#include "editor/form_layout.h"
#include "editor/text_encoding.h"
#include "win32_window/resource_ids.h"

namespace {

using editor::Wide;

LRESULT CALLBACK FloorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HFONT LayoutFont(std::string_view face) {
    return CreateFontW(editor::FormLayout.FontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, Wide(face).c_str());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&classes);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = FloorWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(IDI_EDITOR), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                   GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    windowClass.hIconSm = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(IDI_EDITOR), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"FloorProbe";
    if (RegisterClassExW(&windowClass) == 0) return 1;

    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, editor::FormLayout.ClientWidth, editor::FormLayout.ClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const HWND window =
        CreateWindowExW(0, windowClass.lpszClassName, Wide(editor::FormLayout.Caption).c_str(),
                        style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    const HFONT windowFont = LayoutFont(editor::FormLayout.WindowFontFamily);
    const HFONT tickBoxFont = LayoutFont(editor::FormLayout.TickBoxFontFamily);
    constexpr int UpDownWidth = 17;
    for (const editor::ControlLayout& control : editor::Controls) {
        const HFONT font = control.Font == editor::ControlFont::TickBox ? tickBoxFont : windowFont;
        const std::wstring text = Wide(control.Text);
        HWND made = nullptr;
        switch (control.Kind) {
            case editor::ControlKind::PushButton:
            case editor::ControlKind::TickBox:
                made = CreateWindowExW(0, WC_BUTTONW, text.c_str(),
                                       WS_CHILD | WS_VISIBLE |
                                           (control.Kind == editor::ControlKind::PushButton
                                                ? WS_TABSTOP | BS_PUSHBUTTON
                                                : BS_AUTOCHECKBOX),
                                       control.Left, control.Top, control.Width, control.Height,
                                       window, nullptr, instance, nullptr);
                if (control.Ticked) SendMessageW(made, BM_SETCHECK, BST_CHECKED, 0);
                break;
            case editor::ControlKind::StaticText:
                made = CreateWindowExW(0, WC_STATICW, text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT,
                                       control.Left, control.Top, control.Width, control.Height,
                                       window, nullptr, instance, nullptr);
                break;
            case editor::ControlKind::NumberField: {
                made =
                    CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"0",
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL,
                                    control.Left, control.Top, control.Width - UpDownWidth,
                                    control.Height, window, nullptr, instance, nullptr);
                const HWND upDown = CreateWindowExW(
                    0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | UDS_NOTHOUSANDS,
                    control.Left + control.Width - UpDownWidth, control.Top, UpDownWidth,
                    control.Height, window, nullptr, instance, nullptr);
                SendMessageW(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(made), 0);
                break;
            }
        }
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    ShowWindow(window, show);
    const int status = startup_probe::ReportShown();
    DestroyWindow(window);
    DeleteObject(windowFont);
    DeleteObject(tickBoxFont);
    return status;
}
