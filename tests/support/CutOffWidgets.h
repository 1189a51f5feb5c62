#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

#include <algorithm>

// What a window too narrow for its layout cuts off on the right (or left), as a tiling compositor that gives
// it less than it asked for shows it: every visible widget of `window` that reaches beyond what one of its
// ancestors shows (the window, a scroll area's viewport) or is narrower than its layout's least width, and
// every scroll bar that moves the content sideways. Each is named by its object name, else its class, and its
// text where it has one. Defined here, in the header, because the support library does not link the widgets.
inline QStringList cutOffWidgets(QWidget& window)
{
    const auto name = [](const QWidget* widget) {
        QString text;
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            text = button->text();
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            text = label->text();
        }
        const QString who = widget->objectName().isEmpty()
                                ? QString::fromLatin1(widget->metaObject()->className())
                                : widget->objectName();
        return text.isEmpty() ? who : who + QStringLiteral(" “") + text.left(40) + QStringLiteral("”");
    };
    QStringList cut;
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        if (!widget->isVisibleTo(&window) || widget->isWindow() || widget->size().isEmpty()) {
            continue;
        }
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget);
            area && area->horizontalScrollBar()->isVisibleTo(&window)) {
            cut.append(name(widget) + QStringLiteral(" scrolls sideways"));
        }
        // Sideways only: a page that scrolls shows its lower rows further down.
        const int left = widget->mapTo(&window, QPoint(0, 0)).x();
        const int right = left + widget->width();
        int shownLeft = 0;
        int shownRight = window.width();
        for (const QWidget* ancestor = widget->parentWidget(); ancestor != &window;
             ancestor = ancestor->parentWidget()) {
            const int ancestorLeft = ancestor->mapTo(&window, QPoint(0, 0)).x();
            shownLeft = std::max(shownLeft, ancestorLeft);
            shownRight = std::min(shownRight, ancestorLeft + ancestor->width());
        }
        const bool outside = left < shownLeft || right > shownRight;
        const bool squeezed = widget->parentWidget()->layout() != nullptr &&
                              widget->width() < widget->minimumSizeHint().width() &&
                              widget->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored;
        if (outside || squeezed) {
            cut.append(name(widget));
        }
    }
    return cut;
}
