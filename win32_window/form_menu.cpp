// The form's menu and what it opens: the items above the window's system
// menu, the list of the history's copies, and the history folder.
#include <array>
#include <cstdint>
#include <vector>

#include "editor/form_layout.h"
#include "win32_window/Unit1.h"
#include "win32_window/shell_files.h"
#include "win32_window/wide_text.h"

namespace {

using win32_window::Wide;

// System-menu commands keep their four low bits for the system, and stay
// below its own (SC_SIZE and on).
constexpr UINT MenuCommand(editor::MenuItem item) {
    return 0x0010u * (static_cast<UINT>(item) + 1);
}

std::optional<editor::MenuItem> MenuItemOf(WPARAM command) {
    for (int index = 0; index < editor::MenuItemCount; ++index) {
        const auto item = static_cast<editor::MenuItem>(index);
        if ((command & 0xFFF0u) == MenuCommand(item)) return item;
    }
    return std::nullopt;
}

// The restore list as a dialog template in memory: a list and two buttons.
constexpr WORD ListId = 100;
constexpr short DialogWidth = 320, DialogHeight = 130;
constexpr WORD ListBoxClass = 0x0083, ButtonClass = 0x0080;

class DialogTemplate {
public:
    DialogTemplate(const std::wstring& title, std::string_view fontFamily, WORD items) {
        DLGTEMPLATE dialog{};
        dialog.style = DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        dialog.cdit = items;
        dialog.cx = DialogWidth;
        dialog.cy = DialogHeight;
        Add(&dialog, sizeof(dialog));
        Word(0);  // no menu
        Word(0);  // the standard class
        Text(title);
        Word(9);  // points
        Text(Wide(fontFamily));
    }
    void Item(WORD windowClass, WORD id, DWORD style, short x, short y, short cx, short cy,
              const std::wstring& text) {
        while (bytes_.size() % sizeof(DWORD) != 0)
            bytes_.push_back(0);
        DLGITEMTEMPLATE item{};
        item.style = style | WS_CHILD | WS_VISIBLE;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        item.id = id;
        Add(&item, sizeof(item));
        Word(0xFFFF);
        Word(windowClass);
        Text(text);
        Word(0);  // no creation data
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

private:
    void Add(const void* data, std::size_t size) {
        const auto* from = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), from, from + size);
    }
    void Word(WORD value) { Add(&value, sizeof(value)); }
    void Text(const std::wstring& text) { Add(text.c_str(), (text.size() + 1) * sizeof(wchar_t)); }

    std::vector<std::uint8_t> bytes_;  // WORD-aligned as vector storage is
};

// What the list is shown with.
struct RestoreList {
    const std::vector<std::string>& rows;
    std::size_t selected;
};

INT_PTR CALLBACK RestoreDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const HWND list = GetDlgItem(dialog, ListId);
            const auto& shown = *reinterpret_cast<const RestoreList*>(lParam);
            for (const std::string& row : shown.rows)
                SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(row).c_str()));
            SendMessageW(list, LB_SETCURSEL, shown.selected, 0);
            SetFocus(list);
            return FALSE;  // the focus is set
        }
        case WM_COMMAND: {
            const bool chosen = LOWORD(wParam) == IDOK ||
                                (LOWORD(wParam) == ListId && HIWORD(wParam) == LBN_DBLCLK);
            if (chosen) {
                const LRESULT row = SendMessageW(GetDlgItem(dialog, ListId), LB_GETCURSEL, 0, 0);
                EndDialog(dialog, row == LB_ERR ? 0 : row + 1);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

void TForm1::SetUpMenu() {
    const HMENU menu = GetSystemMenu(window_, FALSE);
    if (menu == nullptr) return;
    UINT position = 0;
    for (int index = 0; index < editor::MenuItemCount; ++index) {
        const auto item = static_cast<editor::MenuItem>(index);
        InsertMenuW(menu, position++, MF_BYPOSITION | MF_STRING, MenuCommand(item),
                    Wide(editor::MenuText(item)).c_str());
    }
    InsertMenuW(menu, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

void TForm1::UpdateMenu(HMENU menu) {
    for (int index = 0; index < editor::MenuItemCount; ++index) {
        const auto item = static_cast<editor::MenuItem>(index);
        EnableMenuItem(menu, MenuCommand(item),
                       MF_BYCOMMAND | (commands_.MenuItemEnabled(item) ? MF_ENABLED : MF_GRAYED));
    }
}

bool TForm1::ShowContextMenu(LPARAM at) {
    // Signed: a screen left of or above the main one has negative points.
    POINT point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: at the client area's corner, as the Qt window does.
        point = {0, 0};
        ClientToScreen(window_, &point);
    } else if (SendMessageW(window_, WM_NCHITTEST, 0, at) != HTCLIENT) {
        return false;
    }
    const HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return true;
    for (int index = 0; index < editor::MenuItemCount; ++index) {
        const auto item = static_cast<editor::MenuItem>(index);
        AppendMenuW(menu, MF_STRING, MenuCommand(item), Wide(editor::MenuText(item)).c_str());
    }
    UpdateMenu(menu);
    const auto chosen = static_cast<WPARAM>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                           point.x, point.y, 0, window_, nullptr));
    DestroyMenu(menu);
    if (chosen != 0) ChooseMenuItem(chosen);
    return true;
}

bool TForm1::ChooseMenuItem(WPARAM command) {
    const std::optional<editor::MenuItem> item = MenuItemOf(command);
    if (!item) return false;
    commands_.MenuItemClick(*item);
    return true;
}

std::optional<std::size_t> TForm1::ShowRestoreDialog(const std::vector<std::string>& rows,
                                                     std::size_t selected) {
    const RestoreList shown{rows, selected};
    DialogTemplate dialog(Wide(editor::RestoreDialog.Title), editor::FormLayout.WindowFontFamily,
                          3);
    dialog.Item(
        ListBoxClass, ListId,
        WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 7, 7,
        DialogWidth - 14, DialogHeight - 36, L"");
    dialog.Item(ButtonClass, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, DialogWidth - 118,
                DialogHeight - 21, 52, 14, Wide(editor::RestoreDialog.RestoreButton));
    dialog.Item(ButtonClass, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, DialogWidth - 59,
                DialogHeight - 21, 52, 14, Wide(editor::RestoreDialog.CancelButton));
    const INT_PTR answer =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), window_,
                                &RestoreDialogProc, reinterpret_cast<LPARAM>(&shown));
    if (answer <= 0) return std::nullopt;
    return static_cast<std::size_t>(answer - 1);
}

bool TForm1::OpenFolder(const std::string& folder) {
    return win32_window::OpenFolderInShell(window_, folder);
}
