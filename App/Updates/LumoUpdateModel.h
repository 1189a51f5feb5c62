#pragma once

#include "Updates/UpdateChecker.h"

#include <QObject>
#include <QString>

#include <optional>

// The application's one view of update checking: it owns the checker, asks it quietly once at start, and
// publishes the display version and the download page of the newest release the last check found (none when
// the last check found nothing newer, or before any check has answered). A failed check leaves it as it was.
// The menu's button and the dashboard use the checker; the dashboard's banner reads the release.
class LumoUpdateModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> availableVersion READ availableVersion NOTIFY availableVersionChanged)
public:
    // Checks the feed configured when Lumo was built, against this build's version.
    explicit LumoUpdateModel(QObject* parent = nullptr);
    LumoUpdateModel(QUrl feed, QVersionNumber runningVersion, QObject* parent = nullptr);

    const std::optional<QString>& availableVersion() const { return m_availableVersion; }
    // The version as the user reads it, else its number; empty while none is available.
    QString availableVersionText() const;
    // Where the release found can be downloaded; empty while none is available.
    const QUrl& availableDownloadPage() const { return m_downloadPage; }
    UpdateChecker& updater() { return m_checker; }

    // The version of this build.
    static QVersionNumber runningVersion();

Q_SIGNALS:
    void availableVersionChanged();

private:
    void setAvailable(const std::optional<UpdateItem>& item);

    UpdateChecker m_checker;
    std::optional<QString> m_availableVersion;
    QString m_versionNumber;
    QUrl m_downloadPage;
};
