#include "Backends/Upload/MimeType.h"

#include <QFileInfo>

namespace MimeType {

QString infer(const QUrl& fileURL)
{
    static const QList<std::pair<QLatin1String, QLatin1String>> table = {
        {QLatin1String("wav"), QLatin1String("audio/wav")},
        {QLatin1String("mp3"), QLatin1String("audio/mpeg")},
        {QLatin1String("m4a"), QLatin1String("audio/mp4")},
        {QLatin1String("aac"), QLatin1String("audio/aac")},
        {QLatin1String("flac"), QLatin1String("audio/flac")},
        {QLatin1String("ogg"), QLatin1String("audio/ogg")},
        {QLatin1String("opus"), QLatin1String("audio/ogg")},
        {QLatin1String("webm"), QLatin1String("audio/webm")},
        {QLatin1String("mp4"), QLatin1String("video/mp4")},
        {QLatin1String("mov"), QLatin1String("video/quicktime")},
    };
    const QString extension = QFileInfo(fileURL.path()).suffix().toLower();
    for (const auto& [known, type] : table) {
        if (extension == known) {
            return type;
        }
    }
    return QStringLiteral("application/octet-stream");
}

} // namespace MimeType
