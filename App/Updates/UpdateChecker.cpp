#include "Updates/UpdateChecker.h"

#include "Foundation/Detached.h"

#include <chrono>

Q_LOGGING_CATEGORY(lcUpdates, "dk.tesk.lumo.updates")

namespace {
using namespace std::chrono_literals;

UpdateCheckResult failed(QString reason)
{
    return UpdateCheckResult{UpdateCheckResult::Kind::failed, std::nullopt, std::move(reason)};
}
} // namespace

UpdateChecker::UpdateChecker(QUrl feed, QVersionNumber runningVersion, QObject* parent)
    : QObject(parent)
    , m_feed(std::move(feed))
    , m_runningVersion(std::move(runningVersion))
{
}

void UpdateChecker::checkForUpdateInformation()
{
    start(false);
}

void UpdateChecker::checkForUpdates()
{
    start(true);
}

void UpdateChecker::start(bool userInitiated)
{
    if (!canCheckForUpdates()) {
        return;
    }
    if (!hasFeed()) {
        if (userInitiated) {
            // Answered from the event loop, as a check that fetched would be.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    Q_EMIT userCheckFinished(UpdateCheckResult{UpdateCheckResult::Kind::noFeed, {}, {}});
                },
                Qt::QueuedConnection);
        }
        return;
    }
    setChecking(true);
    startDetached(run(QPointer(this), userInitiated), QStringLiteral("update check"));
}

QCoro::Task<void> UpdateChecker::run(QPointer<UpdateChecker> self, bool userInitiated)
{
    const UpdateCheckResult result = co_await fetch(self->m_feed, self->m_runningVersion);
    if (self) {
        self->finish(result, userInitiated);
    }
}

QCoro::Task<UpdateCheckResult> UpdateChecker::fetch(QUrl feed, QVersionNumber runningVersion)
{
    if (!UpdateFeed::isAllowedAddress(feed)) {
        co_return failed(QStringLiteral("refused to fetch %1: the feed must be an https address")
                             .arg(feed.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)));
    }
    HttpRequest request;
    request.url = feed;
    request.setHeader("Accept", "application/json");
    request.timeout = 30s;
    request.totalTimeout = 60s;
    // Enforced as the feed arrives: an endless answer is cut off there instead of filling memory.
    request.maximumBodyBytes = UpdateFeed::maximumDocumentSize;
    try {
        const HttpResponse response = co_await HttpClient::shared().send(std::move(request));
        if (!response.isSuccess()) {
            co_return failed(QStringLiteral("the feed answered HTTP %1").arg(response.status));
        }
        UpdateItem item = UpdateFeed::parse(response.body);
        if (item.version > runningVersion) {
            co_return UpdateCheckResult{UpdateCheckResult::Kind::updateFound, std::move(item), {}};
        }
        co_return UpdateCheckResult{UpdateCheckResult::Kind::upToDate, std::nullopt, {}};
    } catch (const std::exception& error) {
        co_return failed(describeError(error));
    }
}

void UpdateChecker::finish(const UpdateCheckResult& result, bool userInitiated)
{
    setChecking(false);
    switch (result.kind) {
    case UpdateCheckResult::Kind::updateFound:
        Q_EMIT updateFound(*result.item);
        break;
    case UpdateCheckResult::Kind::upToDate:
        Q_EMIT noUpdateFound();
        break;
    case UpdateCheckResult::Kind::failed:
        qCWarning(lcUpdates).noquote() << "Update check failed:" << result.failure;
        break;
    case UpdateCheckResult::Kind::noFeed:
        break;
    }
    if (userInitiated) {
        Q_EMIT userCheckFinished(result);
    }
}

void UpdateChecker::setChecking(bool checking)
{
    if (m_checking == checking) {
        return;
    }
    m_checking = checking;
    Q_EMIT canCheckForUpdatesChanged();
}
