#pragma once

#include "Theme/KMTheme.h"

#include <QString>
#include <QWidget>

// A one-line label made of a symbol and a text, both in one tint that follows the appearance (the row that
// says "Ready" with a check mark in green). The text is plain text; a screen reader reads it as a label.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(QString symbol, QString text, KMAdaptiveColor tint, QFont font, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString text() const { return m_text; }
    void setContent(QString symbol, QString text, KMAdaptiveColor tint);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_text;
    KMAdaptiveColor m_tint;
    QFont m_font;
};
