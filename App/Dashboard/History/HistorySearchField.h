#pragma once

#include <QWidget>

class QLineEdit;

// The history's search field: a magnifying glass and a plain text field in a capsule.
class HistorySearchField : public QWidget {
    Q_OBJECT
public:
    explicit HistorySearchField(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }

Q_SIGNALS:
    // The text exactly as typed.
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_edit;
};
