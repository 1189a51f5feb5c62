#include "Theme/KMPushButtonStyle.h"

#include "Theme/ProminentButton.h"

KMPushButtonStyle::KMPushButtonStyle()
    : QProxyStyle(QStringLiteral("Fusion"))
{
}

QSize KMPushButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                          const QSize& contentsSize, const QWidget* widget) const
{
    const QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    if (type != CT_PushButton) {
        return size;
    }
    // Fusion centres the label in whatever room the button has, so the extra width is padding on both sides.
    return size.expandedTo(QSize(contentsSize.width() + 2 * ProminentButton::horizontalPadding,
                                 ProminentButton::controlHeight()));
}
