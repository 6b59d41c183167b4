#include "qt_window/form_style.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <optional>

#include "editor/form_layout.h"
#include "qt_window/tcspinedit.h"

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Room a line edit takes beside its text: Qt's margin of 2 pixels on each
// side, the cursor, and a pixel so that the last digit's edge is not clipped.
constexpr int LineEditSideRoom = 2 * 2 + 1 + 1;
constexpr int TickMarkMaxGap = 4;

// The widest text of any value the number fields take.
int WidestValueWidth(const QFontMetrics& metrics) {
    int widestDigit = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QChar(digit)));
    return widestDigit * static_cast<int>(std::to_string(editor::WordRange.Maximum).size());
}

// The leftmost a tick box's text may start, so that every tick box's text ends
// within its box: its ink, not its advance, which may end past it.
int LatestLabelStart(const QFontMetrics& metrics) {
    int latest = editor::FormLayout.ClientWidth;
    for (const editor::ControlLayout& control : editor::Controls) {
        if (control.Kind != editor::ControlKind::TickBox) continue;
        const QRect ink = metrics.tightBoundingRect(Text(control.Text));
        latest = std::min(latest, control.Width - (ink.right() + 1));
    }
    return latest;
}

class FormStyle : public QProxyStyle {
public:
    explicit FormStyle(const QString& baseName) : QProxyStyle(QStyleFactory::create(baseName)) {
        setObjectName(baseName);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        if (control != CC_SpinBox || !NarrowSpinButtons(option, widget))
            return QProxyStyle::subControlRect(control, option, part, widget);
        const auto* box = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        const QRect all = option->rect;
        const int frame = box->frame ? pixelMetric(PM_SpinBoxFrameWidth, option, widget) : 0;
        const QRect inside = all.adjusted(frame, frame, -frame, -frame);
        const int buttons = ButtonWidth(option, widget);
        const QRect column(inside.right() - buttons + 1, inside.top(), buttons, inside.height());
        QRect rect;
        switch (part) {
            case SC_SpinBoxFrame:
                rect = box->frame ? all : QRect();
                break;
            case SC_SpinBoxUp:
                rect = column.adjusted(0, 0, 0, -(column.height() - column.height() / 2));
                break;
            case SC_SpinBoxDown:
                rect = column.adjusted(0, column.height() / 2, 0, 0);
                break;
            case SC_SpinBoxEditField:
                rect = inside.adjusted(0, 0, -buttons, 0);
                break;
            default:
                return QProxyStyle::subControlRect(control, option, part, widget);
        }
        return visualRect(option->direction, all, rect);
    }

    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& point, const QWidget* widget) const override {
        if (control != CC_SpinBox || !NarrowSpinButtons(option, widget))
            return QProxyStyle::hitTestComplexControl(control, option, point, widget);
        for (const SubControl part : {SC_SpinBoxUp, SC_SpinBoxDown, SC_SpinBoxEditField}) {
            if (subControlRect(control, option, part, widget).contains(point)) return part;
        }
        return SC_SpinBoxFrame;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (control != CC_SpinBox || box == nullptr || !NarrowSpinButtons(option, widget)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The style's own frame and field, then its arrows in the narrow buttons.
        QStyleOptionSpinBox frame = *box;
        frame.subControls = box->subControls & SC_SpinBoxFrame;
        QProxyStyle::drawComplexControl(control, &frame, painter, widget);
        DrawArrow(*box, SC_SpinBoxUp, QAbstractSpinBox::StepUpEnabled, PE_IndicatorArrowUp, painter,
                  widget);
        DrawArrow(*box, SC_SpinBoxDown, QAbstractSpinBox::StepDownEnabled, PE_IndicatorArrowDown,
                  painter, widget);
    }

    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override {
        const std::optional<int> start = NarrowTickMarkLabelStart(option, widget);
        if (!start) return QProxyStyle::subElementRect(element, option, widget);
        const QRect all = option->rect;
        QRect rect;
        switch (element) {
            case SE_CheckBoxIndicator: {
                const int side = TickMarkSide(option, widget, *start);
                rect = QRect(all.left(), all.top() + (all.height() - side) / 2, side, side);
                break;
            }
            case SE_CheckBoxContents:
            case SE_CheckBoxFocusRect:
                rect = all.adjusted(*start, 0, 0, 0);
                break;
            case SE_CheckBoxClickRect:
                rect = all;
                break;
            default:
                return QProxyStyle::subElementRect(element, option, widget);
        }
        return visualRect(option->direction, all, rect);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element != CE_CheckBox || button == nullptr ||
            !NarrowTickMarkLabelStart(option, widget)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The style's own tick mark and label, in the narrower places.
        QStyleOptionButton part = *button;
        part.rect = subElementRect(SE_CheckBoxIndicator, button, widget);
        QProxyStyle::drawPrimitive(PE_IndicatorCheckBox, &part, painter, widget);
        part.rect = subElementRect(SE_CheckBoxContents, button, widget);
        QProxyStyle::drawControl(CE_CheckBoxLabel, &part, painter, widget);
        if (button->state & State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(*button);
            focus.rect = subElementRect(SE_CheckBoxFocusRect, button, widget);
            QProxyStyle::drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
        }
    }

private:
    // Whether the style's own buttons leave the field too little room for 65535.
    bool NarrowSpinButtons(const QStyleOptionComplex* option, const QWidget* widget) const {
        if (!narrowSpinButtons_) {
            QStyleOptionSpinBox laidOut;
            if (const auto* box = qstyleoption_cast<const QStyleOptionSpinBox*>(option))
                laidOut = *box;
            const editor::ControlLayout& field = editor::LayoutOf(editor::NumberField::CSpinEdit1);
            laidOut.rect = QRect(0, 0, field.Width, field.Height);
            const QRect own =
                QProxyStyle::subControlRect(CC_SpinBox, &laidOut, SC_SpinBoxEditField, widget);
            narrowSpinButtons_ = own.width() < NeededFieldWidth(option);
        }
        return *narrowSpinButtons_;
    }
    static int NeededFieldWidth(const QStyleOption* option) {
        return WidestValueWidth(option->fontMetrics) + LineEditSideRoom;
    }
    // As wide as the style's own buttons, if the digits leave room, but no
    // wider than the field is high.
    int ButtonWidth(const QStyleOptionComplex* option, const QWidget* widget) const {
        const QRect own = QProxyStyle::subControlRect(CC_SpinBox, option, SC_SpinBoxUp, widget);
        const int frame = pixelMetric(PM_SpinBoxFrameWidth, option, widget);
        const int room = option->rect.width() - 2 * frame - NeededFieldWidth(option);
        return std::max(1, std::min({own.width(), room, option->rect.height() - 2 * frame}));
    }
    void DrawArrow(const QStyleOptionSpinBox& box, SubControl part,
                   QAbstractSpinBox::StepEnabledFlag step, PrimitiveElement arrow,
                   QPainter* painter, const QWidget* widget) const {
        if (!(box.subControls & part)) return;
        QStyleOption option;
        option.QStyleOption::operator=(box);
        option.rect = subControlRect(CC_SpinBox, &box, part, widget);
        option.state &= ~(State_Sunken | State_MouseOver | State_On);
        if (!(box.stepEnabled & step)) option.state &= ~State_Enabled;
        if (box.activeSubControls == part) {
            option.state |= box.state & (State_Sunken | State_MouseOver);
        }
        QProxyStyle::drawPrimitive(arrow, &option, painter, widget);
    }

    // Where a tick box's text starts when the style's own tick mark leaves too
    // little room for the longest text; nothing when it leaves enough.
    std::optional<int> NarrowTickMarkLabelStart(const QStyleOption* option,
                                                const QWidget* widget) const {
        if (qobject_cast<const QCheckBox*>(widget) == nullptr) return std::nullopt;
        if (!labelStart_) {
            const int own =
                QProxyStyle::subElementRect(SE_CheckBoxContents, option, widget).left() -
                option->rect.left();
            const int latest = LatestLabelStart(option->fontMetrics);
            labelStart_ = own > latest ? latest : -1;
        }
        if (*labelStart_ < 0) return std::nullopt;
        return labelStart_;
    }
    int TickMarkSide(const QStyleOption* option, const QWidget* widget, int labelStart) const {
        const QRect own = QProxyStyle::subElementRect(SE_CheckBoxIndicator, option, widget);
        const int ownGap = QProxyStyle::subElementRect(SE_CheckBoxContents, option, widget).left() -
                           own.right() - 1;
        const int gap = std::clamp(ownGap, 1, TickMarkMaxGap);
        return std::max(1, std::min({own.width(), labelStart - gap, option->rect.height()}));
    }

    mutable std::optional<bool> narrowSpinButtons_;
    mutable std::optional<int> labelStart_;
};

// One for each application style in use, kept as long as the application.
QStyle* FormStyleFor(QStyle& applicationStyle) {
    static QPointer<FormStyle> current;
    if (current == nullptr || current->objectName() != applicationStyle.name()) {
        current = new FormStyle(applicationStyle.name());
        current->setParent(qApp);
    }
    return current;
}

}  // namespace

void FitControlsToStyle(QWidget& form) {
    QStyle* style = FormStyleFor(*QApplication::style());
    for (auto* field : form.findChildren<TCSpinEdit*>()) {
        field->setStyle(style);
        // A style may give its line edits margins meant for wider fields; the
        // digits need all of this one. Set once the style has polished it.
        field->ensurePolished();
        if (auto* edit = field->findChild<QLineEdit*>()) edit->setTextMargins(0, 0, 0, 0);
    }
    for (auto* box : form.findChildren<QCheckBox*>())
        box->setStyle(style);
}

namespace {

const QString WindowFontStandIn = QStringLiteral("IPAPGothic");
const QString TickBoxFontStandIn = QStringLiteral("IPAGothic");

// The Windows font where it is installed, otherwise its IPA stand-in, which
// has the same metrics. The installed one is named first: a family the font
// database lacks costs a search for fallbacks whenever a font is first loaded.
QFont FormFont(std::string_view familyName, const QString& standIn) {
    const QString family = Text(familyName);
    QFont font;
    font.setFamilies(QFontDatabase::hasFamily(family) ? QStringList{family}
                                                      : QStringList{standIn, family});
    font.setPixelSize(-editor::FormLayout.FontHeight);
    return font;
}

}  // namespace

QFont WindowFont() {
    return FormFont(editor::FormLayout.WindowFontFamily, WindowFontStandIn);
}

QFont TickBoxFont() {
    return FormFont(editor::FormLayout.TickBoxFontFamily, TickBoxFontStandIn);
}
