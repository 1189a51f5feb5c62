#pragma once

#include "Theme/KMTheme.h"

#include <QWidget>

// One symbol of the catalogue drawn at a fixed size in a tint that follows the appearance, in a frame that
// may be wider than the symbol (the symbol is then centred).
class OnboardingSymbol : public QWidget {
    Q_OBJECT
public:
    OnboardingSymbol(QString symbol, qreal size, KMAdaptiveColor tint, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    // What the symbol says on its own (a tick for a granted permission), read by a screen reader as a label;
    // a symbol beside a text that says it all needs none.
    void setMeaning(const QString& meaning);
    void setTint(KMAdaptiveColor tint);
    void setFrameWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_size;
    KMAdaptiveColor m_tint;
    int m_frameWidth;
};
