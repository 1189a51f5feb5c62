#pragma once

#include "Theme/KMTheme.h"

#include <QAbstractButton>
#include <QColor>

// The main action of a window: a filled, rounded button in a tint colour with a symbol and a title, stretched
// to the width it is given. The title is white where white reads well on the tint, else dark. Tab reaches
// it; a click leaves the keyboard focus where it was (the text field a dictation pastes into keeps it).
class ProminentButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ProminentButton(QWidget* parent = nullptr);

    // The tint as drawn now, in the appearance the button is shown in.
    QColor tint() const;
    QString symbol() const { return m_symbol; }
    void setTint(const KMAdaptiveColor& tint);
    void setSymbol(const QString& symbol);
    // The fill as drawn in the button's state (at rest, under the pointer, pressed) and the colour of the
    // title and symbol on it.
    QColor fill() const;
    QColor ink() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The height and the side padding of Lumo's buttons; the style gives native push buttons the same.
    static int controlHeight();
    static constexpr int horizontalPadding = 14;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KMAdaptiveColor m_tint = KMTheme::teal;
    QString m_symbol;
};
