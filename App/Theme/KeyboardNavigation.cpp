#include "Theme/KeyboardNavigation.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>

namespace {
constexpr char kmKeyboardChoiceProperty[] = "kmKeyboardChoice";

// A widget another one hands its focus to (a spin box's text field) is reached through that one.
bool isSomeonesFocusProxy(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* ancestor = widget->parentWidget(); ancestor && ancestor != root;
         ancestor = ancestor->parentWidget()) {
        if (ancestor->focusProxy() == widget) {
            return true;
        }
    }
    return false;
}

// A widget that hands its focus up to the widget it is part of (a spin box's text field) is reached as
// that one.
bool handsFocusUp(const QWidget* widget)
{
    return widget->focusProxy() && widget->focusProxy()->isAncestorOf(widget);
}

// Whether the focus, wherever it is, rests on `entry` (directly or through its focus proxy).
bool holdsFocus(const QWidget* entry, const QWidget* focus)
{
    return focus && (entry == focus || entry->focusProxy() == focus);
}
} // namespace

bool KeyboardNavigation::reachable(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

QList<QWidget*> KeyboardNavigation::readingOrder(const QWidget* root)
{
    QList<QWidget*> widgets;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (reachable(widget) && widget->isVisibleTo(root) && !isSomeonesFocusProxy(widget, root) &&
            !handsFocusUp(widget)) {
            widgets.append(widget);
        }
    }
    return inReadingOrder(widgets, root);
}

QList<QWidget*> KeyboardNavigation::inReadingOrder(const QList<QWidget*>& widgets, const QWidget* root)
{
    struct Placed {
        QWidget* widget;
        QRect box;
    };
    QList<Placed> placed;
    for (QWidget* widget : widgets) {
        placed.append(Placed{widget, QRect(widget->mapTo(root, QPoint(0, 0)), widget->size())});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.box.top() < b.box.top(); });
    // Lines from the top: a widget whose middle lies within the line's height so far joins it.
    QList<QList<Placed>> lines;
    int lineBottom = 0;
    for (const Placed& entry : std::as_const(placed)) {
        if (lines.isEmpty() || entry.box.center().y() > lineBottom) {
            lines.append(QList<Placed>());
            lineBottom = entry.box.bottom();
        }
        lineBottom = std::max(lineBottom, entry.box.bottom());
        lines.last().append(entry);
    }
    QList<QWidget*> order;
    for (QList<Placed>& line : lines) {
        std::stable_sort(line.begin(), line.end(),
                         [](const Placed& a, const Placed& b) { return a.box.left() < b.box.left(); });
        for (const Placed& entry : std::as_const(line)) {
            order.append(entry.widget);
        }
    }
    return order;
}

QWidget* KeyboardNavigation::moveFocus(const QList<QWidget*>& order, bool forward)
{
    if (order.isEmpty()) {
        return nullptr;
    }
    const QWidget* focus = QApplication::focusWidget();
    const auto at = std::find_if(order.cbegin(), order.cend(),
                                 [focus](const QWidget* entry) { return holdsFocus(entry, focus); });
    qsizetype index = 0;
    if (at == order.cend()) {
        index = forward ? 0 : order.size() - 1;
    } else {
        const qsizetype current = at - order.cbegin();
        index = (current + (forward ? 1 : order.size() - 1)) % order.size();
    }
    QWidget* next = order.at(index);
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return next;
}

void KeyboardNavigation::markAsChoice(QAbstractButton* button)
{
    button->setProperty(kmKeyboardChoiceProperty, true);
}

void KeyboardNavigation::pickFocusedChoice(const QWidget* window)
{
    auto* choice = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (choice && choice->property(kmKeyboardChoiceProperty).toBool() && !choice->isChecked() &&
        choice->isEnabled() && window->isAncestorOf(choice)) {
        choice->click();
    }
}

bool KeyboardNavigation::isReturn(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool KeyboardNavigation::pressFocusedButton(const QWidget* window, const QKeyEvent* event)
{
    if (!isReturn(event)) {
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    // A check box or a radio button is a choice, not an action: Return keeps its meaning for the window.
    if (!button || !button->isEnabled() || !button->isVisible() || qobject_cast<QCheckBox*>(button) ||
        qobject_cast<QRadioButton*>(button) || button->property(kmKeyboardChoiceProperty).toBool() ||
        !window->isAncestorOf(button)) {
        return false;
    }
    button->click();
    return true;
}

void KeyboardNavigation::closeOnEscape(QWidget* window)
{
    auto* close = new QAction(window);
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
}
