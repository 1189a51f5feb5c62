#pragma once

#include "Theme/KMTheme.h"

#include <QColor>
#include <QWidget>

#include <optional>

// A small capsule with a dot (or a symbol) and a text, all in one tint, in the shade of the appearance it is
// shown in. A screen reader reads it as a label with its text.
class StatusPill : public QWidget {
    Q_OBJECT
public:
    StatusPill(QString text, KMAdaptiveColor tint, std::optional<QString> systemImage = std::nullopt,
               QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // The tint as drawn now.
    QColor tint() const { return m_tint.resolved(this); }
    std::optional<QString> systemImage() const { return m_systemImage; }
    bool showsDot() const { return !m_systemImage; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal leadingWidth() const;

    QString m_text;
    KMAdaptiveColor m_tint;
    std::optional<QString> m_systemImage;
};
