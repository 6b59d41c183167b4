// The main window as data: every control with its kind, place, size, text,
// initial tick, range and tab stop. The Windows window is built from this
// table; the Qt window's Designer form is checked against it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "editor/form_view.h"
#include "editor/number_field.h"

namespace editor {

enum class ControlKind { PushButton, NumberField, TickBox, StaticText };
enum class ControlFont { Window, TickBox };  // "ＭＳ Ｐゴシック" or "ＭＳ ゴシック"

struct ControlLayout {
    std::string_view Name;
    ControlKind Kind;
    int Left, Top, Width, Height;  // client pixels at 96 dpi
    std::string_view Text;
    bool Ticked;
    std::optional<int> TabOrder;  // nothing: skipped when tabbing
    NumberRange Range;            // number fields only
    ControlFont Font;
};

struct FormLayoutData {
    std::string_view Caption;
    int StoredLeft, StoredTop;  // gives way to centring when shown
    int ClientWidth, ClientHeight;
    std::string_view WindowFontFamily;
    std::string_view TickBoxFontFamily;
    int FontHeight;  // negative: character height in pixels at 96 dpi
};

inline constexpr FormLayoutData FormLayout{
    "ヌビラカ Editor", 192, 107, 305, 213, "ＭＳ Ｐゴシック", "ＭＳ ゴシック", -12,
};

inline constexpr NumberRange WordRange{0, 65535};
inline constexpr NumberRange GeneralRange{0, 21};
inline constexpr NumberRange NoRange{0, 0};

// In tab order where there is one, then the rest in the order of the table.
inline constexpr std::array<ControlLayout, 19> Controls{{
    {"Button1", ControlKind::PushButton, 216, 16, 73, 25, "選択", false, 0, NoRange,
     ControlFont::Window},
    {"Button2", ControlKind::PushButton, 216, 48, 73, 25, "推奨", false, 1, NoRange,
     ControlFont::Window},
    {"Button3", ControlKind::PushButton, 216, 80, 73, 25, "実行", false, 2, NoRange,
     ControlFont::Window},
    {"Button4", ControlKind::PushButton, 216, 112, 73, 25, "終了", false, 3, NoRange,
     ControlFont::Window},
    {"Button5", ControlKind::PushButton, 216, 144, 73, 25, "元に戻す", false, 4, NoRange,
     ControlFont::Window},
    {"CSpinEdit1", ControlKind::NumberField, 112, 16, 73, 21, "", false, 5, WordRange,
     ControlFont::Window},
    {"CSpinEdit2", ControlKind::NumberField, 112, 40, 73, 21, "", false, 6, WordRange,
     ControlFont::Window},
    {"CSpinEdit3", ControlKind::NumberField, 112, 72, 73, 21, "", false, 7, WordRange,
     ControlFont::Window},
    {"CSpinEdit4", ControlKind::NumberField, 112, 104, 73, 21, "", false, 8, GeneralRange,
     ControlFont::Window},
    {"CSpinEdit5", ControlKind::NumberField, 112, 128, 73, 21, "", false, 9, WordRange,
     ControlFont::Window},
    {"CSpinEdit6", ControlKind::NumberField, 112, 152, 73, 21, "", false, 10, WordRange,
     ControlFont::Window},
    {"CSpinEdit7", ControlKind::NumberField, 112, 176, 73, 21, "", false, 11, WordRange,
     ControlFont::Window},
    {"CheckBox1", ControlKind::TickBox, 16, 18, 89, 17, "資金（GOLD）", true, std::nullopt, NoRange,
     ControlFont::TickBox},
    {"CheckBox2", ControlKind::TickBox, 16, 42, 73, 17, "心臓（HP）", true, std::nullopt, NoRange,
     ControlFont::TickBox},
    {"CheckBox3", ControlKind::TickBox, 16, 74, 57, 17, "カード", true, std::nullopt, NoRange,
     ControlFont::TickBox},
    {"CheckBox4", ControlKind::TickBox, 16, 130, 57, 17, "レベル", false, std::nullopt, NoRange,
     ControlFont::TickBox},
    {"CheckBox5", ControlKind::TickBox, 16, 154, 57, 17, "経験値", true, std::nullopt, NoRange,
     ControlFont::TickBox},
    {"CheckBox6", ControlKind::TickBox, 16, 178, 57, 17, "総ＮＰ", false, std::nullopt, NoRange,
     ControlFont::TickBox},
    {"Label1", ControlKind::StaticText, 16, 108, 48, 12, "武将選択", false, std::nullopt, NoRange,
     ControlFont::TickBox},
}};

// The initial text of every number field.
inline constexpr std::string_view InitialFieldText = "0";

// Where a number field or tick box stands in the table.
constexpr const ControlLayout& LayoutOf(NumberField field) {
    return Controls[5 + static_cast<std::size_t>(field)];
}
constexpr const ControlLayout& LayoutOf(TickBox box) {
    return Controls[12 + static_cast<std::size_t>(box)];
}
static_assert(LayoutOf(NumberField::CSpinEdit1).Name == "CSpinEdit1" &&
              LayoutOf(NumberField::CSpinEdit7).Name == "CSpinEdit7");
static_assert(LayoutOf(TickBox::CheckBox1).Name == "CheckBox1" &&
              LayoutOf(TickBox::CheckBox6).Name == "CheckBox6");

// The open dialog, OpenDialog1.
struct OpenDialogLayout {
    std::string_view Title;
    std::string_view FilterName;
    std::string_view FilterPattern;
    std::string_view DefaultExtension;
};
inline constexpr OpenDialogLayout OpenDialog1{"セーブファイル選択", "ヌビラカ セーブファイル",
                                              "ヌビラカS?.QXD", "QXD"};

// The form's menu, above the system's own items on Windows.
inline constexpr std::array<std::string_view, MenuItemCount> MenuTexts{
    "バックアップから戻す(&R)...", "バックアップフォルダーを開く(&O)", "バージョン情報(&A)"};
constexpr std::string_view MenuText(MenuItem item) {
    return MenuTexts[static_cast<std::size_t>(item)];
}

// The list of the history's copies that バックアップから戻す shows.
struct RestoreDialogLayout {
    std::string_view Title;
    std::string_view RestoreButton;
    std::string_view CancelButton;
    // Each row: when the copy was taken, its gold and HP; the marks after it.
    std::string_view Row;
    std::string_view RowWithoutValues;
    std::string_view FirstMark;
    std::string_view SameAsNowMark;
};
inline constexpr RestoreDialogLayout RestoreDialog{
    "バックアップから戻す",
    "戻す",
    "キャンセル",
    "{}　資金 {}　HP {}",
    "{}　（値を読み取れません）",
    "　［最初の状態］",
    "　［現在のファイル］",
};

}  // namespace editor
