#include "Theme/DestructiveButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
constexpr QRgb labelColor = qRgb(0xD7, 0x3A, 0x31);
} // namespace

DestructiveButton::DestructiveButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

// The button as the style draws a push button (its frame, its label, the focus frame), with the label's
// colour exchanged on the way.
void DestructiveButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    label.palette.setColor(QPalette::ButtonText, QColor(labelColor));
    painter.drawControl(QStyle::CE_PushButtonLabel, label);

    if (option.state.testFlag(QStyle::State_HasFocus)) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
