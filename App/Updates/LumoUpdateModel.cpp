#include "Updates/LumoUpdateModel.h"

LumoUpdateModel::LumoUpdateModel(QObject* parent)
    : LumoUpdateModel(UpdateFeed::configuredAddress(), runningVersion(), parent)
{
}

LumoUpdateModel::LumoUpdateModel(QUrl feed, QVersionNumber runningVersion, QObject* parent)
    : QObject(parent)
    , m_checker(std::move(feed), std::move(runningVersion))
{
    connect(&m_checker, &UpdateChecker::updateFound, this, [this](const UpdateItem& item) {
        qCInfo(lcUpdates).noquote() << "Update available:" << item.displayVersion;
        setAvailable(item);
    });
    connect(&m_checker, &UpdateChecker::noUpdateFound, this, [this] {
        qCDebug(lcUpdates) << "No update found — up to date";
        setAvailable(std::nullopt);
    });
    m_checker.checkForUpdateInformation();
}

QVersionNumber LumoUpdateModel::runningVersion()
{
    return QVersionNumber::fromString(QStringLiteral(LUMO_VERSION));
}

QString LumoUpdateModel::availableVersionText() const
{
    return m_availableVersion && !m_availableVersion->isEmpty() ? *m_availableVersion : m_versionNumber;
}

void LumoUpdateModel::setAvailable(const std::optional<UpdateItem>& item)
{
    const std::optional<QString> version = item ? std::optional(item->displayVersion) : std::nullopt;
    const QUrl page = item ? item->downloadPage : QUrl();
    if (m_availableVersion == version && m_downloadPage == page) {
        return;
    }
    m_availableVersion = version;
    m_versionNumber = item ? item->version.toString() : QString();
    m_downloadPage = page;
    Q_EMIT availableVersionChanged();
}
