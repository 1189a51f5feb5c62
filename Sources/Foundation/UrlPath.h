#pragma once

#include <QString>
#include <QUrl>

// `base` with `path` appended as further path segments, exactly one "/" between them; the query and
// fragment of `base` are kept. "https://h/openai" + "v1/models" gives "https://h/openai/v1/models".
QUrl appendingPath(const QUrl& base, const QString& path);
