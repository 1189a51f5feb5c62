#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

// One compositor's key binding lines on the dictation page: its name, the lines as they go into its
// configuration (selectable, in the fixed-width font, each whole on one line, in a block that scrolls
// sideways where the row is narrower), and a button that copies them all to the clipboard.
class CompositorBindingRow : public QWidget {
    Q_OBJECT
public:
    CompositorBindingRow(const QString& title, QWidget* parent = nullptr);

    void setLines(const QStringList& lines);
    const QStringList& lines() const { return m_lines; }
    QPushButton* copyButton() const { return m_copy; }

private:
    void copy();

    QStringList m_lines;
    QLabel* m_text;
    QWidget* m_view;
    QPushButton* m_copy;
};
