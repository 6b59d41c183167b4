#include "win32_window/Unit1.h"

#include <commctrl.h>

#include <exception>

#include "editor/window_program.h"
#include "engine/message_box.h"
#include "win32_window/control_ids.h"
#include "win32_window/message_presenter.h"
#include "win32_window/newer_windows.h"
#include "win32_window/open_dialog.h"
#include "win32_window/resource_ids.h"
#include "win32_window/shell_files.h"
#include "win32_window/wide_text.h"

TForm1* Form1 = nullptr;

namespace {

using editor::ControlKind;
using editor::Controls;
using editor::FormLayout;
using win32_window::ControlId;
using win32_window::Wide;

constexpr wchar_t WindowClass[] = L"TForm1";
// Single fixed border; system menu and minimize box only.
constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Files may be dropped on it: what DragAcceptFiles sets, without loading the
// shell at every start for it.
constexpr DWORD WindowExStyle = WS_EX_ACCEPTFILES;
// The notice code of a WM_COMMAND that an accelerator sent.
constexpr int AcceleratorNotification = 1;

// The form is built in tab order, so that the z-order Tab follows is the table's.
constexpr bool InTabOrder() {
    int next = 0;
    bool tabStopsDone = false;
    for (const editor::ControlLayout& control : Controls) {
        if (!control.TabOrder) {
            tabStopsDone = true;
        } else if (tabStopsDone || *control.TabOrder != next++) {
            return false;
        }
    }
    return true;
}
static_assert(InTabOrder());

int Scaled(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

int CALLBACK NoteFace(const LOGFONTW* /*font*/, const TEXTMETRICW* /*metrics*/, DWORD /*type*/,
                      LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;  // one is enough
}

bool FaceInstalled(const std::wstring& face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    const HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, &NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// The layout's face where it is installed. Where it is not (a Windows without
// the Japanese supplemental fonts), asking for it by name with the Japanese
// character set may give a face without even digits: the system's message
// font, its Japanese UI font on a Japanese Windows, takes its place.
HFONT FormFont(std::string_view family, UINT dpi) {
    const int height = Scaled(FormLayout.FontHeight, dpi);
    const std::wstring face = Wide(family);
    if (!FaceInstalled(face)) {
        if (std::optional<LOGFONTW> message = win32_window::MessageFont(dpi)) {
            message->lfHeight = height;
            message->lfWidth = 0;
            return CreateFontIndirectW(&*message);
        }
    }
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

// The program's icon at the size the system asks for (the title bar's and
// Alt+Tab's); the system's generic one for a program built without it.
HICON ProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
    auto* icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_EDITOR), IMAGE_ICON,
                                               GetSystemMetrics(widthMetric),
                                               GetSystemMetrics(heightMetric), LR_DEFAULTCOLOR));
    return icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(instance, WindowClass, &existing)) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = ProgramIcon(instance, SM_CXICON, SM_CYICON);
    windowClass.hIconSm = ProgramIcon(instance, SM_CXSMICON, SM_CYSMICON);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = WindowClass;
    RegisterClassExW(&windowClass);
}

constexpr std::size_t FirstFieldIndex =
    win32_window::IndexOf(editor::LayoutOf(editor::NumberField::CSpinEdit1));

std::size_t FieldIndex(editor::NumberField field) {
    return static_cast<std::size_t>(field);
}

// The number field whose EDIT has this id, if any.
std::optional<editor::NumberField> FieldWithId(int id) {
    for (int index = 0; index < editor::NumberFieldCount; ++index) {
        const auto field = static_cast<editor::NumberField>(index);
        if (ControlId(field) == id) return field;
    }
    return std::nullopt;
}

}  // namespace

void InstallFormMessageBoxes() {
    engine::InstallMessagePresenter([](const engine::Message& message) {
        return win32_window::PresentMessageBox(Form1 != nullptr ? Form1->Handle() : nullptr,
                                               message);
    });
}

TForm1::TForm1() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&classes);
    RegisterWindowClass(instance, &TForm1::WindowProc);
    window_ =
        CreateWindowExW(WindowExStyle, WindowClass, Wide(FormLayout.Caption).c_str(), WindowStyle,
                        FormLayout.StoredLeft, FormLayout.StoredTop, FormLayout.ClientWidth,
                        FormLayout.ClientHeight, nullptr, nullptr, instance, this);
    try {
        CreateControls();
        SetUpMenu();
        ApplyDpi(win32_window::DpiOf(window_));
        commands_.Start();
    } catch (...) {
        // No window may outlive the object its messages go to.
        Release();
        throw;
    }
}

void TForm1::Release() {
    if (window_ != nullptr) DestroyWindow(window_);
    if (windowFont_ != nullptr) DeleteObject(windowFont_);
    if (tickBoxFont_ != nullptr) DeleteObject(tickBoxFont_);
    windowFont_ = tickBoxFont_ = nullptr;
}

TForm1::~TForm1() {
    Release();
}

void TForm1::CreateControls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    for (std::size_t index = 0; index < Controls.size(); ++index) {
        const editor::ControlLayout& control = Controls[index];
        const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(index)));
        const std::wstring text = Wide(control.Text);
        DWORD style = WS_CHILD | WS_VISIBLE;
        const wchar_t* windowClass = WC_BUTTONW;
        switch (control.Kind) {
            case ControlKind::PushButton:
                style |= WS_TABSTOP | BS_PUSHBUTTON;
                break;
            case ControlKind::TickBox:
                style |= BS_AUTOCHECKBOX;
                break;
            case ControlKind::StaticText:
                style |= SS_LEFT;
                windowClass = WC_STATICW;
                break;
            case ControlKind::NumberField: {
                win32_window::TCSpinEdit& field = fields_[index - FirstFieldIndex];
                field.Create(window_, ControlId(index), control.Range);
                controls_[index] = field.Edit();
                continue;
            }
        }
        controls_[index] = CreateWindowExW(0, windowClass, text.c_str(), style, 0, 0, 0, 0, window_,
                                           id, instance, nullptr);
        if (control.Kind == ControlKind::TickBox) {
            SendMessageW(controls_[index], BM_SETCHECK,
                         control.Ticked ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

void TForm1::ApplyDpi(UINT dpi) {
    dpi_ = dpi;
    const HFONT oldWindowFont = windowFont_;
    const HFONT oldTickBoxFont = tickBoxFont_;
    windowFont_ = FormFont(FormLayout.WindowFontFamily, dpi);
    tickBoxFont_ = FormFont(FormLayout.TickBoxFontFamily, dpi);
    // Measured once for all the fields that use each.
    const win32_window::TCSpinEdit::LineMetrics windowLine =
        win32_window::TCSpinEdit::Measure(windowFont_);
    const win32_window::TCSpinEdit::LineMetrics tickBoxLine =
        win32_window::TCSpinEdit::Measure(tickBoxFont_);
    for (std::size_t index = 0; index < Controls.size(); ++index) {
        const editor::ControlLayout& control = Controls[index];
        const RECT bounds{Scaled(control.Left, dpi), Scaled(control.Top, dpi),
                          Scaled(control.Left + control.Width, dpi),
                          Scaled(control.Top + control.Height, dpi)};
        const HFONT font =
            control.Font == editor::ControlFont::TickBox ? tickBoxFont_ : windowFont_;
        if (control.Kind == ControlKind::NumberField) {
            win32_window::TCSpinEdit& field = fields_[index - FirstFieldIndex];
            field.SetFont(font, font == windowFont_ ? windowLine : tickBoxLine);
            field.Place(bounds, dpi);
            continue;
        }
        SetWindowPos(controls_[index], nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                     bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(controls_[index], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    const int clientWidth = Scaled(FormLayout.ClientWidth, dpi);
    const int clientHeight = Scaled(FormLayout.ClientHeight, dpi);
    RECT frame{0, 0, clientWidth, clientHeight};
    win32_window::AdjustFrameForDpi(frame, WindowStyle, WindowExStyle, dpi);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Where the frame drawn does not follow the dpi (Wine keeps one frame for
    // all), the client area comes out otherwise: make up the difference.
    RECT client{};
    GetClientRect(window_, &client);
    if (client.right != clientWidth || client.bottom != clientHeight) {
        SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left + clientWidth - client.right,
                     frame.bottom - frame.top + clientHeight - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (oldWindowFont != nullptr) DeleteObject(oldWindowFont);
    if (oldTickBoxFont != nullptr) DeleteObject(oldTickBoxFont);
}

void TForm1::CentreOnWorkArea() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    RECT frame{};
    GetWindowRect(window_, &frame);
    const RECT& work = monitor.rcWork;
    const editor::ScreenPoint origin =
        editor::CentredIn({work.left, work.top, work.right - work.left, work.bottom - work.top},
                          frame.right - frame.left, frame.bottom - frame.top);
    SetWindowPos(window_, nullptr, origin.Left, origin.Top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

win32_window::TCSpinEdit& TForm1::Field(editor::NumberField field) {
    return fields_[FieldIndex(field)];
}

std::string TForm1::FieldText(editor::NumberField field) {
    return Field(field).Text();
}

void TForm1::SetFieldText(editor::NumberField field, const std::string& text) {
    Field(field).SetText(text);
}

bool TForm1::Ticked(editor::TickBox box) {
    const HWND tick = controls_[win32_window::IndexOf(editor::LayoutOf(box))];
    return SendMessageW(tick, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TForm1::SetCaption(const std::string& caption) {
    SetWindowTextW(window_, Wide(caption).c_str());
}

std::optional<std::string> TForm1::ShowOpenDialog(const editor::OpenDialogRequest& request) {
    return win32_window::ShowOpenDialog(window_, request);
}

void TForm1::Close() {
    // Posted: the close runs once the click that asked for it has ended.
    PostMessageW(window_, WM_CLOSE, 0, 0);
}

void TForm1::SetRestoreButtonEnabled(bool enabled) {
    const HWND button = controls_[win32_window::IndexOf("Button5")];
    if (button == nullptr) return;
    // A disabled control keeps no focus: it moves on, and comes back with the button.
    if (!enabled && GetFocus() == button) {
        restoreButtonHadFocus_ = true;
        SetFocus(GetNextDlgTabItem(window_, button, FALSE));
    }
    EnableWindow(button, enabled);
    if (enabled && restoreButtonHadFocus_) {
        restoreButtonHadFocus_ = false;
        if (GetActiveWindow() == window_) {
            SetFocus(button);
        } else {
            focused_ = button;
        }
    }
}

bool TForm1::SelectFile(const std::string& path) {
    return commands_.SelectFile(path);
}

void TForm1::Command(int id, int notification) {
    if (notification == AcceleratorNotification) {
        // Alt and a digit: the tick box toggles, the focus stays where it is.
        for (int index = 0; index < editor::TickBoxCount; ++index) {
            const auto box = static_cast<editor::TickBox>(index);
            if (ControlId(box) != id) continue;
            const HWND tick = controls_[win32_window::IndexOf(editor::LayoutOf(box))];
            SendMessageW(tick, BM_SETCHECK, Ticked(box) ? BST_UNCHECKED : BST_CHECKED, 0);
            return;
        }
    }
    if (notification == BN_CLICKED) {
        switch (id) {
            case ControlId("Button1"):
                commands_.Button1Click();
                return;
            case ControlId("Button2"):
                commands_.Button2Click();
                return;
            case ControlId("Button3"):
                commands_.Button3Click();
                return;
            case ControlId("Button4"):
                commands_.Button4Click();
                return;
            case ControlId("Button5"):
                commands_.Button5Click();
                return;
            default:
                break;
        }
    }
    const std::optional<editor::NumberField> field = FieldWithId(id);
    if (!field) return;
    if (notification == EN_KILLFOCUS) {
        Field(*field).Leave();
    } else if (notification == EN_CHANGE) {
        Field(*field).ShowValue();
        if (*field == editor::NumberField::CSpinEdit4) commands_.ChangeTCSpinEdit();
    }
}

LRESULT TForm1::Notify(const NMHDR& header) {
    if (header.code != UDN_DELTAPOS) return 0;
    for (win32_window::TCSpinEdit& field : fields_) {
        if (field.UpDown() != header.hwndFrom) continue;
        const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
        field.Step(change.iDelta > 0 ? 1 : -1);
        return TRUE;  // the up-down keeps its own position
    }
    return 0;
}

LRESULT TForm1::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = window_;
    switch (message) {
        case WM_COMMAND:
            Command(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_NOTIFY:
            return Notify(*reinterpret_cast<const NMHDR*>(lParam));
        // However a menu opens (Wine's caption reports no window menu), its
        // items' states are the form's now.
        case WM_INITMENU:
        case WM_INITMENUPOPUP:
            UpdateMenu(reinterpret_cast<HMENU>(wParam));
            break;
        case WM_CONTEXTMENU:
            if (ShowContextMenu(lParam)) return 0;
            break;
        case WM_SYSCOMMAND:
            if (ChooseMenuItem(wParam)) return 0;
            break;
        case WM_DROPFILES:
            // Released before Select, which may show its messages.
            if (const std::optional<std::string> path =
                    win32_window::FirstDroppedFile(reinterpret_cast<HDROP>(wParam))) {
                commands_.SelectFile(*path);
            }
            return 0;
        case WM_ACTIVATE:
            // The focus comes back where it was, as in a dialog, once a box or
            // another program has had it.
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                focused_ = IsChild(window, focus) ? focus : nullptr;
            }
            break;
        case WM_SETFOCUS:
            SetFocus(focused_ != nullptr && IsWindow(focused_)
                         ? focused_
                         : GetNextDlgTabItem(window, nullptr, FALSE));
            return 0;
        case WM_SHOWWINDOW:
            if (wParam && !centred_) {
                CentreOnWorkArea();
                centred_ = true;
            }
            break;
        case WM_DPICHANGED: {
            const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
            ApplyDpi(LOWORD(wParam));
            SetWindowPos(window_, nullptr, suggested.left, suggested.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_CLOSE:
            if (commands_.CloseApp()) DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            window_ = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    try {
        return form->Receive(message, wParam, lParam);
    } catch (const std::exception& error) {
        // As the platform's application does: show it, and the window goes on.
        editor::ShowException(error);
        return 0;
    }
}
