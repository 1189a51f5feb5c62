#pragma once

#include "Theme/KMTheme.h"

#include <QString>
#include <QWidget>

// One symbol of the catalogue on its own, square, in a tint that follows the appearance.
class SymbolImage : public QWidget {
    Q_OBJECT
public:
    SymbolImage(QString symbol, qreal size, KMAdaptiveColor tint, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    KMAdaptiveColor m_tint;
};
