#include "Updates/UpdateFeed.h"

#include "Foundation/Json.h"

#include <QHostAddress>

QUrl UpdateFeed::configuredAddress()
{
#ifdef LUMO_TEST_HOOKS
    if (qEnvironmentVariableIsSet("LUMO_UPDATE_FEED_URL")) {
        return QUrl(qEnvironmentVariable("LUMO_UPDATE_FEED_URL"), QUrl::StrictMode);
    }
#endif
    return QUrl(QStringLiteral(LUMO_UPDATE_FEED_URL), QUrl::StrictMode);
}

bool UpdateFeed::isAllowedAddress(const QUrl& address)
{
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty()) {
        return false;
    }
    if (address.scheme() == QLatin1String("https")) {
        return true;
    }
#ifdef LUMO_TEST_HOOKS
    // Tests serve their feed from a loopback server without TLS. Only a literal loopback address: a name
    // could resolve anywhere.
    return address.scheme() == QLatin1String("http") && QHostAddress(address.host()).isLoopback();
#else
    return false;
#endif
}

UpdateItem UpdateFeed::parse(const QByteArray& document)
{
    if (document.size() > maximumDocumentSize) {
        throw UpdateFeedError(QStringLiteral("the feed is %1 bytes long").arg(document.size()));
    }
    const QJsonObject object = Json::parseObject(document);
    const QString versionText = Json::string(object, QStringLiteral("version"));
    qsizetype end = 0;
    const QVersionNumber version = QVersionNumber::fromString(versionText, &end);
    if (version.isNull() || end != versionText.size()) {
        throw UpdateFeedError(QStringLiteral("\"%1\" is not a version number").arg(versionText));
    }
    const QString page = Json::string(object, QStringLiteral("downloadPage"));
    const QUrl downloadPage(page, QUrl::StrictMode);
    if (!downloadPage.isValid() || downloadPage.scheme() != QLatin1String("https") ||
        downloadPage.host().isEmpty()) {
        throw UpdateFeedError(QStringLiteral("the download page is not an https address"));
    }
    return UpdateItem{version, Json::string(object, QStringLiteral("displayVersion")), downloadPage};
}
