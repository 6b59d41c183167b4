#include "win32_window/open_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "editor/form_layout.h"
#include "win32_window/system_function.h"
#include "win32_window/wide_text.h"

namespace win32_window {

std::optional<std::string> ShowOpenDialog(HWND owner, const editor::OpenDialogRequest& request) {
    // One entry: description, zero, pattern, zero; the string's own zero ends the list.
    std::wstring filter = Wide(editor::OpenDialog1.FilterName);
    filter += L'\0';
    filter += Wide(editor::OpenDialog1.FilterPattern);
    filter += L'\0';
    const std::wstring title = Wide(editor::OpenDialog1.Title);
    const std::wstring defaultExtension = Wide(editor::OpenDialog1.DefaultExtension);
    const std::optional<std::wstring> initialDir =
        request.InitialDir ? std::optional(Wide(*request.InitialDir)) : std::nullopt;

    std::vector<wchar_t> file(OpenDialogPathChars, L'\0');
    const std::wstring fileName = Wide(request.FileName);
    fileName.copy(file.data(), std::min<std::size_t>(fileName.size(), file.size() - 1));

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = OpenDialogPathChars;
    dialog.lpstrInitialDir = initialDir ? initialDir->c_str() : nullptr;
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = defaultExtension.c_str();
    // A typed name need not exist: the open then fails with the engine's own message.
    dialog.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING;
    // Loaded on the first Select, as the Qt window makes its dialog, not at every start.
    using GetOpenFileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEW);
    static const GetOpenFileNameFunction getOpenFileName =
        SystemFunction<GetOpenFileNameFunction>(L"comdlg32.dll", "GetOpenFileNameW");
    if (getOpenFileName == nullptr || !getOpenFileName(&dialog)) return std::nullopt;
    std::wstring chosen = file.data();
    // Wine's dialog takes the default extension off again when no file has
    // it; a typed name that names no file gets it all the same.
    if (dialog.nFileExtension == 0 &&
        GetFileAttributesW(chosen.c_str()) == INVALID_FILE_ATTRIBUTES) {
        chosen += L'.';
        chosen += defaultExtension;
    }
    return Utf8(chosen);
}

}  // namespace win32_window
