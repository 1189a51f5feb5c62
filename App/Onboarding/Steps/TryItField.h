#pragma once

#include <QWidget>

class QPlainTextEdit;

// The field the first test dictation lands in: a plain multi-line editor on a rounded surface. While it has
// the focus its teal border breathes (the step drives the breath); without the focus the border is the
// theme's quiet one. Return inserts a line break, as in any editor.
class TryItField : public QWidget {
    Q_OBJECT
public:
    explicit TryItField(QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    // 0 at rest, 1 at the border's strongest.
    void setBreath(qreal breath);
    qreal breath() const { return m_breath; }
    // The border as drawn now: its colour's opacity and its width.
    qreal borderOpacity() const;
    qreal borderWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPlainTextEdit* m_editor;
    qreal m_breath = 0;
};
