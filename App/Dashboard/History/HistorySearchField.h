#pragma once

#include <QWidget>

class QLineEdit;

// The history's search field: a magnifying glass and a plain text field in a capsule, ringed while the
// field has the keyboard.
class HistorySearchField : public QWidget {
    Q_OBJECT
public:
    explicit HistorySearchField(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }

Q_SIGNALS:
    // The text exactly as typed.
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_edit;
};
