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
        setAvailableVersion(item.displayVersion);
    });
    connect(&m_checker, &UpdateChecker::noUpdateFound, this, [this] {
        qCDebug(lcUpdates) << "No update found — up to date";
        setAvailableVersion(std::nullopt);
    });
    m_checker.checkForUpdateInformation();
}

QVersionNumber LumoUpdateModel::runningVersion()
{
    return QVersionNumber::fromString(QStringLiteral(LUMO_VERSION));
}

void LumoUpdateModel::setAvailableVersion(std::optional<QString> version)
{
    if (m_availableVersion == version) {
        return;
    }
    m_availableVersion = std::move(version);
    Q_EMIT availableVersionChanged();
}
