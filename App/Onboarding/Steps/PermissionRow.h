#pragma once

#include <QWidget>

class GrowFade;
class OnboardingSymbol;

// One permission of the permissions step, on a card: its symbol (green once granted), its title with a check
// mark once granted (it grows in, and shrinks away when the grant goes), why it is needed, and while it is
// missing the actions that can get it.
class PermissionRow : public QWidget {
    Q_OBJECT
public:
    PermissionRow(const QString& symbol, const QString& title, const QString& why, QWidget* actions,
                  QWidget* parent = nullptr);

    void setGranted(bool granted);
    bool isGranted() const { return m_granted; }
    QWidget* actions() const { return m_actions; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingSymbol* m_symbol;
    OnboardingSymbol* m_check;
    GrowFade* m_checkFade;
    QWidget* m_actions;
    bool m_granted = false;
};
