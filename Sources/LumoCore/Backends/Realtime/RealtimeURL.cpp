#include "Backends/Realtime/RealtimeURL.h"

#include "Foundation/UrlPath.h"

QUrl realtimeSocketURL(const QUrl& baseURL, const QString& path, const QueryItems& query)
{
    QUrl url = appendingPath(baseURL, path);
    if (url.scheme() == QLatin1String("https")) {
        url.setScheme(QStringLiteral("wss"));
    } else if (url.scheme() == QLatin1String("http")) {
        url.setScheme(QStringLiteral("ws"));
    }
    QByteArrayList items;
    for (const auto& [name, value] : query) {
        items.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    }
    url.setQuery(QString::fromLatin1(items.join('&')), QUrl::StrictMode);
    return url;
}
