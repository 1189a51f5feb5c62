#pragma once

#include <QString>
#include <QWidget>

// A small capsule on a history row's meta line holding one short text (a mode, a word count, a duration).
class HistoryMetaChip : public QWidget {
    Q_OBJECT
public:
    explicit HistoryMetaChip(QString text, QWidget* parent = nullptr);

    QString text() const { return m_text; }

    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }
    // Every chip's height, whatever its text.
    static int heightHint();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    // The text's size in the chip's font and padding: asked for at every layout pass, and it never changes.
    QSize m_size;
};
