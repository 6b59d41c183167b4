// Every control of the form has the id 1000 + its index in editor::Controls.
// The window, its tests and the programs that drive the built editor all find
// the controls by this rule.
#pragma once

#include <cstddef>
#include <string_view>

#include "editor/form_layout.h"

namespace win32_window {

inline constexpr int FirstControlId = 1000;

constexpr int ControlId(std::size_t index) {
    return FirstControlId + static_cast<int>(index);
}

namespace detail {
// Not constexpr: naming a control the table lacks fails to compile.
inline std::size_t NoSuchControl() {
    return editor::Controls.size();
}
}  // namespace detail

consteval std::size_t IndexOf(std::string_view name) {
    for (std::size_t index = 0; index < editor::Controls.size(); ++index) {
        if (editor::Controls[index].Name == name) return index;
    }
    return detail::NoSuchControl();
}

// ControlId("Button1") and so on.
consteval int ControlId(std::string_view name) {
    return ControlId(IndexOf(name));
}

constexpr std::size_t IndexOf(const editor::ControlLayout& control) {
    return static_cast<std::size_t>(&control - editor::Controls.data());
}

constexpr int ControlId(editor::NumberField field) {
    return ControlId(IndexOf(editor::LayoutOf(field)));
}

constexpr int ControlId(editor::TickBox box) {
    return ControlId(IndexOf(editor::LayoutOf(box)));
}

}  // namespace win32_window
