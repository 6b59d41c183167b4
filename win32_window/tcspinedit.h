// The number field: an EDIT with an up-down control beside it. Its text is
// the program's own (the up-down keeps no number): typing and pasting keep it
// to what editor::MayBeTyped allows, the arrows and the Up/Down keys step it
// by one within the range, and leaving it brings it into range. The EDIT's
// EN_CHANGE is the field's change notice; setting the text it already shows
// raises none.
#pragma once

#include <windows.h>

#include <string>

#include "editor/number_field.h"

namespace win32_window {

class TCSpinEdit {
public:
    TCSpinEdit() = default;
    TCSpinEdit(const TCSpinEdit&) = delete;
    TCSpinEdit& operator=(const TCSpinEdit&) = delete;

    // The EDIT takes `id`; the form then places the field.
    void Create(HWND parent, int id, editor::NumberRange range);
    // Of a font, in pixels: its line, and where a digit's ink starts and how high it is.
    struct LineMetrics {
        int lineHeight = 0;
        int inkTop = 0;
        int inkHeight = 0;
    };
    static LineMetrics Measure(HFONT font);

    // The font first, then the place: the EDIT's line is centred on the
    // digits (an EDIT draws it at the top) as it is placed.
    void SetFont(HFONT font, const LineMetrics& metrics);
    // The EDIT and the arrows together fill `bounds` (client pixels).
    void Place(const RECT& bounds, UINT dpi);

    HWND Edit() const { return edit_; }
    HWND UpDown() const { return upDown_; }

    std::string Text() const;
    void SetText(const std::string& text);
    void Step(int steps);
    // Puts the text's value, brought into range, in the up-down's position,
    // where other programs read it; at every change of the text.
    void ShowValue();
    // What leaving the field does.
    void Leave();

private:
    static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR subclass, DWORD_PTR self);
    // Whether putting `inserted` in place of the selection leaves a text typing may leave.
    bool MayInsert(std::wstring_view inserted) const;
    // The EDIT's client area, one line high, moved down so that the digits'
    // ink stands in the middle of the area inside the border; `client` comes
    // as WM_NCCALCSIZE gives it.
    void CentreLine(RECT& client) const;
    // The bands above and below that line, which the EDIT does not paint.
    void PaintBands() const;

    HWND edit_ = nullptr;
    HWND upDown_ = nullptr;
    editor::NumberRange range_{0, 0};
    LineMetrics metrics_;
};

}  // namespace win32_window
