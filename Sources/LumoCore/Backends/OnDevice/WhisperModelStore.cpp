#include "Backends/OnDevice/WhisperModelStore.h"

#include "Foundation/FileError.h"
#include "Foundation/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// The first four bytes of a ggml model file: the magic 0x67676d6c in little-endian order.
const QByteArray ggmlMagic = QByteArrayLiteral("lmgg");

QJsonObject manifestFor(const WhisperModelFile& file)
{
    return QJsonObject{
        {QStringLiteral("modelID"), file.modelID},
        {QStringLiteral("repository"), file.repository},
        {QStringLiteral("fileName"), file.fileName},
        {QStringLiteral("revision"), file.revision},
        {QStringLiteral("byteSize"), QString::number(file.byteSize)},
        {QStringLiteral("sha256"), QString::fromLatin1(file.sha256)},
    };
}

bool manifestMatches(const QString& path, const WhisperModelFile& file)
{
    QFile manifest(path);
    if (!manifest.open(QIODevice::ReadOnly)) {
        return false;
    }
    try {
        return Json::parseObject(manifest.readAll()) == manifestFor(file);
    } catch (const JsonError&) {
        return false;
    }
}
} // namespace

namespace WhisperModelStore {

QString downloadBasePath()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) {
        data = QDir::tempPath();
    }
    return data + QStringLiteral("/lumo/models/whisperkit");
}

QString modelFolder(const QString& downloadBase, const QString& modelID)
{
    return downloadBase + QLatin1Char('/') + modelID;
}

QString modelFilePath(const QString& downloadBase, const WhisperModelFile& file)
{
    return modelFolder(downloadBase, file.modelID) + QLatin1Char('/') + file.fileName;
}

QString manifestPath(const QString& downloadBase, const QString& modelID)
{
    return modelFolder(downloadBase, modelID) + QStringLiteral("/manifest.json");
}

bool isInstalled(const QString& downloadBase, const WhisperModelFile& file)
{
    if (!manifestMatches(manifestPath(downloadBase, file.modelID), file)) {
        return false;
    }
    QFile model(modelFilePath(downloadBase, file));
    if (!QFileInfo(model).isFile() || model.size() != file.byteSize || !model.open(QIODevice::ReadOnly)) {
        return false;
    }
    return model.read(ggmlMagic.size()) == ggmlMagic;
}

void writeManifest(const QString& downloadBase, const WhisperModelFile& file)
{
    const QString path = manifestPath(downloadBase, file.modelID);
    QSaveFile manifest(path);
    if (!manifest.open(QIODevice::WriteOnly) || manifest.write(Json::serialize(manifestFor(file))) < 0 ||
        !manifest.commit()) {
        throw FileError(FileError::Operation::write, path, manifest.errorString());
    }
}

} // namespace WhisperModelStore
