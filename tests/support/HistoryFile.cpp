#include "HistoryFile.h"

#include "DictationHistory/DictationHistoryItem.h"
#include "DictationHistory/DictationHistoryStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

bool writeHistoryFile(int count)
{
    QJsonArray records;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int index = count; index-- > 0;) {
        DictationHistoryItem item;
        item.id = QUuid::createUuid();
        item.rawTranscript = QStringLiteral("dictation %1").arg(index);
        item.backend = QStringLiteral("groq-whisper-large-v3");
        item.createdAt = start.addSecs(60 * index);
        records.append(item.toJson());
    }
    const QString path = DictationHistoryStore::defaultFilePath();
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(QJsonDocument(records).toJson()) >= 0 && file.flush();
}
