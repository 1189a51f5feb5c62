#pragma once

#include <QList>
#include <QPair>
#include <QUrl>

using QueryItems = QList<QPair<QString, QString>>;

// The WebSocket address of a realtime endpoint: `path` appended to `baseURL` as appendingPath does,
// "https"/"http" turned into "wss"/"ws" (any other scheme stays), and the query replaced by `query` in its
// order. Every value is fully percent-encoded, so a term such as "C++" or "a&b" arrives as written.
QUrl realtimeSocketURL(const QUrl& baseURL, const QString& path, const QueryItems& query);
