#pragma once

#include <QString>
#include <QWidget>

// A small capsule on a history row's meta line holding one short text (a mode, a word count, a duration).
class HistoryMetaChip : public QWidget {
    Q_OBJECT
public:
    explicit HistoryMetaChip(QString text, QWidget* parent = nullptr);

    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Every chip's height, whatever its text.
    static int heightHint();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
