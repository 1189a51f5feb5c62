#include "Theme/KMAccessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {
constexpr char kmAccessibleRoleProperty[] = "kmAccessibleRole";

// A widget with a role of the theme's: the role is read each time it is asked for, so a widget may be given
// its role after it first told the bus about itself (a label whose text was set first).
class ThemedAccessibleWidget : public QAccessibleWidget {
public:
    explicit ThemedAccessibleWidget(QWidget* widget)
        : QAccessibleWidget(widget)
    {
    }

    QAccessible::Role role() const override
    {
        return static_cast<QAccessible::Role>(widget()->property(kmAccessibleRoleProperty).toInt());
    }
};

// A button shown as a choice among several (a radio button): pressed as a button is, and checked while
// it is the chosen one.
class ThemedAccessibleChoice : public ThemedAccessibleWidget {
public:
    explicit ThemedAccessibleChoice(QAbstractButton* button)
        : ThemedAccessibleWidget(button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = ThemedAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && button()->accessibleName().isEmpty()) {
            return button()->text();
        }
        return ThemedAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + ThemedAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            button()->click();
            return;
        }
        ThemedAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* themedAccessibleWidget(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->property(kmAccessibleRoleProperty).isValid()) {
        return nullptr;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return new ThemedAccessibleChoice(button);
    }
    return new ThemedAccessibleWidget(widget);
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
