#include "Theme/KMAccessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVariant>

namespace {
constexpr char kmAccessibleRoleProperty[] = "kmAccessibleRole";

QAccessibleInterface* themedAccessibleWidget(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) {
        return nullptr;
    }
    const QVariant role = widget->property(kmAccessibleRoleProperty);
    if (!role.isValid()) {
        return nullptr;
    }
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

void installThemedAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(&themedAccessibleWidget);
        return true;
    }();
    Q_UNUSED(installed);
}
} // namespace

void KMAccessibility::setRole(QWidget* widget, QAccessible::Role role)
{
    installThemedAccessibleFactory();
    widget->setProperty(kmAccessibleRoleProperty, static_cast<int>(role));
}

bool KMAccessibility::isReturn(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool KMAccessibility::pressFocusedButton(const QWidget* window, const QKeyEvent* event)
{
    if (!isReturn(event)) {
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    // A check box or a radio button is a choice, not an action: Return keeps its meaning for the window.
    if (!button || !button->isEnabled() || !button->isVisible() || qobject_cast<QCheckBox*>(button) ||
        qobject_cast<QRadioButton*>(button) || !window->isAncestorOf(button)) {
        return false;
    }
    button->click();
    return true;
}
