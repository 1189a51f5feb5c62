// lumo-test-font-probe: starts a QApplication on whatever platform and platform theme the environment names,
// gives it Lumo's theme as main() does, and prints one JSON object with the text sizes (logical pixels) and
// families that Lumo's own widgets and a native push button then draw with, and the heights of a native push
// button and of one of Lumo's own. The desktop's font is read when the application starts, so each desktop
// needs a process of its own.
#include "Theme/KMTheme.h"
#include "Theme/ProminentButton.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    KMTheme::apply(KMAppearance::light);
    QPushButton native(QStringLiteral("Save key"));
    native.ensurePolished();
    ProminentButton own;
    own.setText(QStringLiteral("Save key"));
    const QFont body = KMTheme::font(13, QFont::Normal);
    const QJsonObject sizes{
        {QStringLiteral("body"), body.pixelSize()},
        {QStringLiteral("caption"), KMTheme::font(11, QFont::Normal).pixelSize()},
        {QStringLiteral("title"), KMTheme::font(20, QFont::DemiBold).pixelSize()},
        {QStringLiteral("bodyFamily"), body.family()},
        {QStringLiteral("nativeButton"), native.font().pixelSize()},
        {QStringLiteral("nativeButtonFamily"), native.font().family()},
        {QStringLiteral("nativeButtonHeight"), native.sizeHint().height()},
        {QStringLiteral("ownButtonHeight"), own.sizeHint().height()},
    };
    std::fputs(QJsonDocument(sizes).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}
