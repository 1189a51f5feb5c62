#pragma once

#include "Theme/KMTheme.h"

#include <QWidget>

class QPainter;

// A small capsule badge on a card ("Recommended", "Offline", "Key ✓"): its text in the tint on a faint fill
// of the same tint. The capsule lays the surface under its fill, so the badge reads the same on a plain card
// and on a chosen card's tinted ground.
class CardBadge : public QWidget {
    Q_OBJECT
public:
    // How strongly the tint fills the capsule.
    static constexpr qreal fillOpacity = 0.10;

    CardBadge(QString text, KMAdaptiveColor tint, QWidget* parent = nullptr);

    QString text() const { return m_text; }

    // The size of a badge with this text, and the badge drawn into `box` (for cards that draw their own).
    static QSizeF size(const QString& text);
    static void paint(QPainter& painter, const QRectF& box, const QString& text, const QColor& tint,
                      const QColor& surface);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    KMAdaptiveColor m_tint;
};
