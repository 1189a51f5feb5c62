#pragma once

#include "Theme/KMTheme.h"

#include <QProxyStyle>

// Lumo's style: Fusion in the colours of the appearance, with its push buttons as tall and as padded as
// Lumo's own buttons, so a native button ("Save key", "Back") sits beside a themed one at the same size. A
// style rather than an application style sheet: a style sheet would keep the palette widgets were polished
// with when the appearance changes.
//
// The appearance's palette is the style's own, which the application takes as its palette when none is set
// on it. A palette set on the application instead would reach each widget as a copy of its own, and Fusion
// keeps what it draws of a control (a button's face, a scroll bar's arrows, a combo box's frame) in the
// pixmap cache under a name made from the palette: each window opened would leave its own set of names
// behind, which the cache keeps for good.
class KMStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit KMStyle(KMAppearance appearance);

    // The application's palette follows once it is asked to take the style's again.
    void setAppearance(KMAppearance appearance) { m_appearance = appearance; }

    using QProxyStyle::polish;
    void polish(QPalette& palette) override;
    QPalette standardPalette() const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget) const override;

private:
    KMAppearance m_appearance;
};
