#include "Theme/KMAccessibility.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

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
