#pragma once

#include "Foundation/LumoError.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

// A release that the update feed announces.
struct UpdateItem {
    QVersionNumber version;
    // The version as the user reads it; may be empty.
    QString displayVersion;
    // Where the user can download it: always an https page. Lumo only ever opens it in the browser.
    QUrl downloadPage;

    friend bool operator==(const UpdateItem&, const UpdateItem&) = default;
};

// A feed document that does not say what it must.
class UpdateFeedError : public LumoError {
public:
    explicit UpdateFeedError(QString reason)
        : m_reason(std::move(reason))
    {
    }
    QString description() const override { return m_reason; }

private:
    QString m_reason;
};

// The update feed: a small JSON document at an address fixed when Lumo is built, naming the newest release:
//   {"version": "1.4.0", "displayVersion": "1.4", "downloadPage": "https://example.org/lumo/download"}
// "version" is compared with the running version number by number; "displayVersion" is shown; the page must
// be https.
namespace UpdateFeed {
// A feed is a few lines; anything much larger is not one, and is not read past this size.
inline constexpr qsizetype maximumDocumentSize = 64 * 1024;

// The feed this build checks: the LUMO_UPDATE_FEED_URL build setting, empty when none was configured. A build
// configured for tests (LUMO_TEST_HOOKS) takes the LUMO_UPDATE_FEED_URL environment variable instead when it
// is set.
QUrl configuredAddress();
// Whether an address may be fetched: https to anywhere; in a build configured for tests also plain http to a
// loopback address, never in a build for users.
bool isAllowedAddress(const QUrl& address);
// Reads a feed document; throws UpdateFeedError (or JsonError) when it is not one.
UpdateItem parse(const QByteArray& document);
} // namespace UpdateFeed
