#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

#include <algorithm>

// A widget as a finding names it: by its object name, else its class, and its text where it has one.
inline QString cutOffWidgetName(const QWidget* widget)
{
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
}

// What a window too narrow for its layout cuts off on the right (or left), as a tiling compositor that gives
// it less than it asked for shows it: every visible widget of `window` that reaches beyond what one of its
// ancestors shows (the window, a scroll area's viewport) or is narrower than its layout's least width, and
// every scroll bar that moves the content sideways, but those of `scrollSideways`, which do so by design.
// Each is named by cutOffWidgetName(). Defined here, in the header, because the support library does not
// link the widgets.
inline QStringList cutOffWidgets(QWidget& window, const QList<const QWidget*>& scrollSideways = {})
{
    QStringList cut;
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        if (!widget->isVisibleTo(&window) || widget->isWindow() || widget->size().isEmpty()) {
            continue;
        }
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget);
            area && area->horizontalScrollBar()->isVisibleTo(&window) && !scrollSideways.contains(area)) {
            cut.append(cutOffWidgetName(widget) + QStringLiteral(" scrolls sideways"));
        }
        // Sideways only: a page that scrolls shows its lower rows further down.
        const int left = widget->mapTo(&window, QPoint(0, 0)).x();
        const int right = left + widget->width();
        int shownLeft = 0;
        int shownRight = window.width();
        for (const QWidget* ancestor = widget->parentWidget(); ancestor != &window;
             ancestor = ancestor->parentWidget()) {
            if (scrollSideways.contains(ancestor->parentWidget())) {
                break;
            }
            const int ancestorLeft = ancestor->mapTo(&window, QPoint(0, 0)).x();
            shownLeft = std::max(shownLeft, ancestorLeft);
            shownRight = std::min(shownRight, ancestorLeft + ancestor->width());
        }
        const bool outside = left < shownLeft || right > shownRight;
        const bool squeezed = widget->parentWidget()->layout() != nullptr &&
                              widget->width() < widget->minimumSizeHint().width() &&
                              widget->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored;
        if (outside || squeezed) {
            cut.append(cutOffWidgetName(widget));
        }
    }
    return cut;
}

// What a window narrower than its layout leaves out of reach, where its pages scroll sideways as well: every
// visible widget of `window` that reaches beyond an ancestor that does not scroll, or beyond the content of
// the scroll area it lies in, or is narrower than its layout's least width; and every scroll area whose
// content is wider or taller than its viewport with no scroll bar to move it there, except those of
// `withoutBars`, which move their content themselves (by the wheel and the arrow keys). Named as above.
inline QStringList unreachableWidgets(QWidget& window, const QList<const QWidget*>& withoutBars = {})
{
    const auto scrollsTo = [](const QWidget* viewport) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget());
        return area && area->viewport() == viewport;
    };
    QStringList cut;
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        if (!widget->isVisibleTo(&window) || widget->isWindow() || widget->size().isEmpty()) {
            continue;
        }
        const QRect bounds(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        bool outside = false;
        // A scroll area's viewport shows the whole of its content, a part at a time: the ancestors above it
        // clip the scroll area, not what it scrolls.
        for (const QWidget* ancestor = widget->parentWidget(); ancestor != &window && !scrollsTo(ancestor);
             ancestor = ancestor->parentWidget()) {
            const QRect shown(ancestor->mapTo(&window, QPoint(0, 0)), ancestor->size());
            outside = outside || bounds.left() < shown.left() || bounds.right() > shown.right();
        }
        const bool squeezed = widget->parentWidget()->layout() != nullptr &&
                              widget->width() < widget->minimumSizeHint().width() &&
                              widget->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored;
        if (outside || squeezed) {
            cut.append(cutOffWidgetName(widget));
        }
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget)) {
            const QSize content = area->viewport()->childrenRect().size();
            const QSize shown = area->viewport()->size();
            const QScrollBar* sideways = area->horizontalScrollBar();
            const QScrollBar* down = area->verticalScrollBar();
            const bool barsShown = !withoutBars.contains(area);
            if (content.width() > shown.width() && ((barsShown && !sideways->isVisibleTo(&window)) ||
                                                    sideways->maximum() < content.width() - shown.width())) {
                cut.append(cutOffWidgetName(widget) +
                           QStringLiteral(" cannot scroll sideways to its content"));
            }
            if (content.height() > shown.height() && ((barsShown && !down->isVisibleTo(&window)) ||
                                                      down->maximum() < content.height() - shown.height())) {
                cut.append(cutOffWidgetName(widget) + QStringLiteral(" cannot scroll down to its content"));
            }
        }
    }
    return cut;
}

// The controls (visible widgets that take the keyboard) that `area` scrolls, that it cannot bring wholly into
// its viewport: each is scrolled to, its far corner first, then its near one, as far as the scroll bars go.
// Named by their object name, else their class. Controls that another scroll area inside it scrolls are
// that one's to bring into view. The area is left scrolled to the last control.
inline QStringList controlsOutOfReach(QScrollArea& area, const QWidget& window)
{
    const auto scrolledBy = [](const QWidget* widget) {
        for (const QWidget* ancestor = widget->parentWidget(); ancestor;
             ancestor = ancestor->parentWidget()) {
            if (const auto* scroll = qobject_cast<const QAbstractScrollArea*>(ancestor)) {
                return scroll;
            }
        }
        return static_cast<const QAbstractScrollArea*>(nullptr);
    };
    QStringList out;
    for (QWidget* control : area.widget()->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&window) || control->focusPolicy() == Qt::NoFocus ||
            scrolledBy(control) != &area) {
            continue;
        }
        const QRect inContent(control->mapTo(area.widget(), QPoint(0, 0)), control->size());
        area.ensureVisible(inContent.right(), inContent.bottom(), 1, 1);
        area.ensureVisible(inContent.left(), inContent.top(), 0, 0);
        const QRect shown(control->mapTo(area.viewport(), QPoint(0, 0)), control->size());
        const bool larger =
            shown.width() > area.viewport()->width() || shown.height() > area.viewport()->height();
        if (!larger && !area.viewport()->rect().contains(shown)) {
            out.append(control->objectName().isEmpty()
                           ? QString::fromLatin1(control->metaObject()->className())
                           : control->objectName());
        }
    }
    return out;
}

// The blocks of a compositor's key binding lines in `window`: they scroll sideways by design, so that no line
// is ever broken.
inline QList<const QWidget*> bindingLineBlocks(const QWidget& window)
{
    QList<const QWidget*> blocks;
    for (const QLabel* lines : window.findChildren<QLabel*>(QStringLiteral("bindingLines"))) {
        for (const QWidget* ancestor = lines->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            if (qobject_cast<const QAbstractScrollArea*>(ancestor)) {
                blocks.append(ancestor);
                break;
            }
        }
    }
    return blocks;
}

// The compositor's key binding lines that `window` shows broken: every line of a visible block of lines
// that is wider than the block's text, which would show it cut or wrapped onto two.
inline QStringList brokenBindingLines(const QWidget& window)
{
    QStringList broken;
    for (const QLabel* lines : window.findChildren<QLabel*>(QStringLiteral("bindingLines"))) {
        if (!lines->isVisibleTo(&window)) {
            continue;
        }
        for (const QString& line : lines->text().split(u'\n')) {
            if (lines->fontMetrics().horizontalAdvance(line) > lines->contentsRect().width()) {
                broken.append(line);
            }
        }
    }
    return broken;
}

// Lets a change of size finish going through the layouts of `window`: a widget whose size hint changes asks
// its parent to lay out again on the next turn of the event loop, so a change travels up the tree one turn
// a level, as it does before the user sees it. Returns once two turns in a row have moved nothing and
// changed no size hint.
inline void settleLayouts(QWidget& window)
{
    QList<QRect> before;
    for (int quiet = 0; quiet < 2;) {
        QCoreApplication::processEvents();
        QList<QRect> now;
        for (const QWidget* widget : window.findChildren<QWidget*>()) {
            now.append(widget->geometry());
            now.append(QRect(QPoint(), widget->sizeHint()));
        }
        quiet = now == before ? quiet + 1 : 0;
        before = now;
    }
}
