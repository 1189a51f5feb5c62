#include "Theme/KMAccessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QScrollArea>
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

// A combo box named by its label ("Shortcut"), as every other control is, rather than by the choice it shows
// ("Right Super"), which Qt's own makes its name on Linux. The choice is the selected item of its list, as a
// screen reader looks for it there, and it is made so whenever the combo box is asked about.
class LabelledComboBox : public QAccessibleWidget {
public:
    explicit LabelledComboBox(QComboBox* comboBox)
        : QAccessibleWidget(comboBox, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        selectChoice();
        if (kind == QAccessible::Value) {
            return comboBox()->currentText();
        }
        const QString text = QAccessibleWidget::text(kind);
        return kind == QAccessible::Name && text.isEmpty() ? comboBox()->currentText() : text;
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index != 0) {
            return nullptr;
        }
        selectChoice();
        return QAccessible::queryAccessibleInterface(comboBox()->view());
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == comboBox()->view() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction()) {
            return;
        }
        if (comboBox()->view()->isVisible()) {
            comboBox()->hidePopup();
        } else {
            comboBox()->showPopup();
        }
    }

private:
    QComboBox* comboBox() const { return static_cast<QComboBox*>(widget()); }

    // The list selects the shown choice itself only while it is open; a choice set while it is closed (by
    // the program, without a signal) is selected here.
    void selectChoice() const
    {
        QItemSelectionModel* selection = comboBox()->view()->selectionModel();
        const QModelIndex shown = comboBox()->model()->index(
            comboBox()->currentIndex(), comboBox()->modelColumn(), comboBox()->rootModelIndex());
        if (selection && !(selection->currentIndex() == shown && selection->isSelected(shown))) {
            selection->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
        }
    }
};

// A scroll area, told apart from Qt's own for it only in that it never hands out a child it does not have.
// Qt's answers a child index past those it has now (a scroll bar just hidden, while a screen reader still
// counts it) with whatever follows them in memory, which crashed the application. Its children are those of
// the widget: the viewport and the scroll bars' containers.
class BoundedScrollArea : public QAccessibleWidget {
public:
    explicit BoundedScrollArea(QScrollArea* area)
        : QAccessibleWidget(area, QAccessible::Client)
    {
    }
};

// A plain widget whose keyboard focus is another's: the viewport of a text field or scroll area, whose
// focus proxy is the field. Qt reports it focused whenever the field is, so a screen reader stopped at a
// nameless object inside the field; only the widget that takes the keys is focused.
class FocusProxied : public QAccessibleWidget {
public:
    explicit FocusProxied(QWidget* widget)
        : QAccessibleWidget(widget)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = false;
        return state;
    }
};

QAccessibleInterface* themedAccessibleWidget(const QString&, QObject* object)
{
    if (auto* area = qobject_cast<QScrollArea*>(object)) {
        return new BoundedScrollArea(area);
    }
    if (auto* plain = qobject_cast<QWidget*>(object);
        plain && plain->metaObject() == &QWidget::staticMetaObject && plain->focusProxy()) {
        return new FocusProxied(plain);
    }
    // An editable one keeps Qt's own: its text field holds what the user types.
    if (auto* comboBox = qobject_cast<QComboBox*>(object); comboBox && !comboBox->isEditable()) {
        return new LabelledComboBox(comboBox);
    }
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
