#pragma once

#include "Updates/UpdateFeed.h"

#include "Network/HttpClient.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVersionNumber>

#include <optional>

// Where update checks report; nothing else of Lumo logs there.
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)

// What one check of the feed found; noFeed: this build has none, its updates come from the package manager.
struct UpdateCheckResult {
    enum class Kind { updateFound, upToDate, failed, noFeed };
    Kind kind = Kind::failed;
    // With updateFound: the newer release.
    std::optional<UpdateItem> item;
    // With failed: why, in words for the log.
    QString failure;
};

// Asks the update feed whether a newer Lumo has been published. It only tells: it never downloads or runs
// anything. One check runs at a time; while it does, canCheckForUpdates is false. Without a feed address
// (none configured when Lumo was built: the package, whose updates come with the system's) no feed is ever
// fetched: a quiet check does nothing, and one the user asks for answers at once that the package manager
// brings updates.
//
// The feed is fetched over https (a build for tests also takes plain http from a loopback address). Redirects
// stay within the feed's origin (HttpClient follows no other), so a redirect can never move the check to
// plain http or elsewhere. A failed check (no answer, an HTTP error, a document that is not a feed) changes
// nothing: it is logged as a warning, and a check the user asked for also reports it.
class UpdateChecker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
public:
    UpdateChecker(QUrl feed, QVersionNumber runningVersion, QObject* parent = nullptr);

    const QUrl& feed() const { return m_feed; }
    bool hasFeed() const { return !m_feed.isEmpty(); }
    bool canCheckForUpdates() const { return !m_checking; }

    // A quiet check: its outcome arrives as updateFound or noUpdateFound, a failure only in the log. Does
    // nothing while a check runs.
    void checkForUpdateInformation();
    // A check the user asked for: as above, and userCheckFinished reports the outcome, failures included.
    void checkForUpdates();

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void updateFound(const UpdateItem& item);
    void noUpdateFound();
    void userCheckFinished(const UpdateCheckResult& result);

private:
    void start(bool userInitiated);
    void finish(const UpdateCheckResult& result, bool userInitiated);
    void setChecking(bool checking);
    static QCoro::Task<void> run(QPointer<UpdateChecker> self, bool userInitiated);
    static QCoro::Task<UpdateCheckResult> fetch(QUrl feed, QVersionNumber runningVersion);

    QUrl m_feed;
    QVersionNumber m_runningVersion;
    bool m_checking = false;
};
