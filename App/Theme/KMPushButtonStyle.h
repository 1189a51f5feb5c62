#pragma once

#include <QProxyStyle>

// Fusion, with its push buttons as tall and as padded as Lumo's own buttons, so a native button ("Save key",
// "Back") sits beside a themed one at the same size. A style rather than an application style sheet: a style
// sheet would keep the palette widgets were polished with when the appearance changes.
class KMPushButtonStyle : public QProxyStyle {
    Q_OBJECT
public:
    KMPushButtonStyle();

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget) const override;
};
