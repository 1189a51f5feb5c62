#pragma once

#include <QString>
#include <QUrl>

// The content type of an audio file, judged by its extension alone (never by its contents).
namespace MimeType {
QString infer(const QUrl& fileURL);
}
