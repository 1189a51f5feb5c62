#include "Theme/KMStyle.h"

#include "Theme/ProminentButton.h"

KMStyle::KMStyle(KMAppearance appearance)
    : QProxyStyle(QStringLiteral("Fusion"))
    , m_appearance(appearance)
{
}

// The last word on the palette the application takes when none is set on it, after the desktop's theme.
void KMStyle::polish(QPalette& palette)
{
    palette = standardPalette();
}

QPalette KMStyle::standardPalette() const
{
    return KMTheme::palette(m_appearance);
}

QSize KMStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                const QWidget* widget) const
{
    const QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    if (type != CT_PushButton) {
        return size;
    }
    // Fusion centres the label in whatever room the button has, so the extra width is padding on both sides.
    return size.expandedTo(QSize(contentsSize.width() + 2 * ProminentButton::horizontalPadding,
                                 ProminentButton::controlHeight()));
}
