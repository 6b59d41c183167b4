#include "win32_window/tcspinedit.h"

#include <commctrl.h>

#include <algorithm>

#include "editor/form_layout.h"
#include "win32_window/wide_text.h"

namespace win32_window {

namespace {

// The arrows' width at 96 dpi; the EDIT takes the rest of the field.
constexpr int UpDownWidth = 17;

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClipboardText(HWND owner) {
    std::wstring text;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    // A one-line field takes the first line.
    return text.substr(0, text.find_first_of(L"\r\n"));
}

}  // namespace

void TCSpinEdit::Create(HWND parent, int id, editor::NumberRange range) {
    range_ = range;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, Wide(editor::InitialFieldText).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, 0, 0, 0,
                            0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                            nullptr);
    upDown_ = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | UDS_NOTHOUSANDS, 0,
                              0, 0, 0, parent, nullptr, instance, nullptr);
    SendMessageW(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit_), 0);
    // The field's range, for screen readers and UI automation, which ask the
    // up-down; every step it reports is refused (UDN_DELTAPOS) and made by the
    // field's own rules instead, at the ends of the range too.
    SendMessageW(upDown_, UDM_SETRANGE32, range.Minimum, range.Maximum);
    ShowValue();
    // One step per report, however long an arrow is held.
    UDACCEL accel{0, 1};
    SendMessageW(upDown_, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    SetWindowSubclass(edit_, &TCSpinEdit::EditProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void TCSpinEdit::Place(const RECT& bounds, UINT dpi) {
    const int arrows = MulDiv(UpDownWidth, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    // The frame recomputed also when the size stays: the font may have changed.
    SetWindowPos(edit_, nullptr, bounds.left, bounds.top, width - arrows, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    SetWindowPos(upDown_, nullptr, bounds.right - arrows, bounds.top, arrows, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

TCSpinEdit::LineMetrics TCSpinEdit::Measure(HFONT font) {
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW text{};
    GetTextMetricsW(dc, &text);
    LineMetrics metrics{text.tmHeight, text.tmInternalLeading,
                        text.tmAscent - text.tmInternalLeading};
    GLYPHMETRICS glyph{};
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    if (GetGlyphOutlineW(dc, L'0', GGO_METRICS, &glyph, 0, nullptr, &identity) != GDI_ERROR &&
        glyph.gmBlackBoxY > 0) {
        metrics.inkTop = text.tmAscent - glyph.gmptGlyphOrigin.y;
        metrics.inkHeight = static_cast<int>(glyph.gmBlackBoxY);
    }
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return metrics;
}

void TCSpinEdit::SetFont(HFONT font, const LineMetrics& metrics) {
    metrics_ = metrics;
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void TCSpinEdit::CentreLine(RECT& client) const {
    const int inside = client.bottom - client.top;
    if (metrics_.lineHeight <= 0 || metrics_.lineHeight > inside) return;
    const int top = std::clamp(client.top + (inside - metrics_.inkHeight) / 2 - metrics_.inkTop,
                               client.top, client.bottom - metrics_.lineHeight);
    client.top = top;
    client.bottom = top + metrics_.lineHeight;
}

void TCSpinEdit::PaintBands() const {
    RECT frame{};
    GetWindowRect(edit_, &frame);
    RECT client{};
    GetClientRect(edit_, &client);
    MapWindowPoints(edit_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    OffsetRect(&client, -frame.left, -frame.top);
    OffsetRect(&frame, -frame.left, -frame.top);
    // Inside the client edge, which the system draws.
    InflateRect(&frame, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    const HDC dc = GetWindowDC(edit_);
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    FillRect(dc, &frame, GetSysColorBrush(COLOR_WINDOW));
    ReleaseDC(edit_, dc);
}

std::string TCSpinEdit::Text() const {
    return Utf8(WindowText(edit_));
}

void TCSpinEdit::SetText(const std::string& text) {
    // The EDIT reports a change for every WM_SETTEXT, also of the same text.
    editor::SetChangedText(Text(), text, [this](const std::string& changed) {
        SetWindowTextW(edit_, Wide(changed).c_str());
    });
}

void TCSpinEdit::ShowValue() {
    const int value = editor::IntegerIn(Text()).value_or(range_.Minimum);
    SendMessageW(upDown_, UDM_SETPOS32, 0, std::clamp(value, range_.Minimum, range_.Maximum));
}

void TCSpinEdit::Step(int steps) {
    SetText(editor::SteppedText(Text(), steps, range_));
}

void TCSpinEdit::Leave() {
    SetText(editor::LeftText(Text(), range_));
}

bool TCSpinEdit::MayInsert(std::wstring_view inserted) const {
    std::wstring text = WindowText(edit_);
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
    end = std::clamp<DWORD>(end, start, static_cast<DWORD>(text.size()));
    text.replace(start, end - start, inserted);
    return editor::MayBeTyped(Utf8(text));
}

LRESULT CALLBACK TCSpinEdit::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR /*subclass*/, DWORD_PTR self) {
    auto& field = *reinterpret_cast<TCSpinEdit*>(self);
    switch (message) {
        case WM_CHAR:
        case WM_IME_CHAR:
            // Control characters (backspace, the clipboard keys) only ever shorten
            // the text or come back as WM_PASTE.
            if (wParam >= L' ') {
                const wchar_t typed = static_cast<wchar_t>(wParam);
                if (!field.MayInsert(std::wstring_view(&typed, 1))) return 0;
            }
            break;
        case WM_PASTE: {
            const std::wstring pasted = ClipboardText(window);
            if (!pasted.empty() && field.MayInsert(pasted)) {
                SendMessageW(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
            }
            return 0;
        }
        case WM_SETTEXT:
            if (lParam != 0 &&
                !editor::MayBeTyped(Utf8(reinterpret_cast<const wchar_t*>(lParam)))) {
                return FALSE;
            }
            break;
        case WM_KEYDOWN:
            if (wParam == VK_UP || wParam == VK_DOWN) {
                field.Step(wParam == VK_UP ? 1 : -1);
                return 0;
            }
            break;
        case WM_NCCALCSIZE: {
            const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
            field.CentreLine(wParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                                    : *reinterpret_cast<RECT*>(lParam));
            return result;
        }
        case WM_NCPAINT:
            DefSubclassProc(window, message, wParam, lParam);
            field.PaintBands();
            return 0;
        case WM_NCHITTEST: {
            // A click on the bands is a click in the field.
            const LRESULT hit = DefSubclassProc(window, message, wParam, lParam);
            return hit == HTNOWHERE || hit == HTBORDER ? HTCLIENT : hit;
        }
        case WM_NCDESTROY:
            RemoveWindowSubclass(window, &TCSpinEdit::EditProc, 0);
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace win32_window
