#pragma once

#include "Theme/KMTheme.h"

#include <QWidget>

// A small capsule badge on a card ("Recommended", "Offline", "Key ✓"): its text in the tint on a faint fill
// of the same tint.
class CardBadge : public QWidget {
    Q_OBJECT
public:
    CardBadge(QString text, KMAdaptiveColor tint, QWidget* parent = nullptr);

    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    KMAdaptiveColor m_tint;
};
