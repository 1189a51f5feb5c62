#include "Foundation/UrlPath.h"

QUrl appendingPath(const QUrl& base, const QString& path)
{
    QString joined = base.path();
    while (joined.endsWith(QLatin1Char('/'))) {
        joined.chop(1);
    }
    QString tail = path;
    while (tail.startsWith(QLatin1Char('/'))) {
        tail.remove(0, 1);
    }
    QUrl url = base;
    url.setPath(joined + QLatin1Char('/') + tail);
    return url;
}
