#include "Backends/OnDevice/WhisperModelCatalog.h"

#include "Foundation/UrlPath.h"

#include <array>

namespace {
const QString repository = QStringLiteral("ggerganov/whisper.cpp");
// A commit of the repository that holds all three files below with exactly these bytes.
const QString revision = QStringLiteral("5359861c739e955e79d9a303bcbc70fb988958b1");

// The ids were named after the first release's compiled model variants and are stored in settings and
// history, so they stay; each maps to the ggml file of the same network.
const std::array<WhisperModelFile, 3> files{{
    {QStringLiteral("large-v3-v20240930_turbo"), repository, QStringLiteral("ggml-large-v3-turbo.bin"),
     revision, 1624555275,
     QByteArrayLiteral("1fc70f774d38eb169993ac391eea357ef47c88757ef72ee5943879b7e8e2bc69")},
    {QStringLiteral("small"), repository, QStringLiteral("ggml-small.bin"), revision, 487601967,
     QByteArrayLiteral("1be3a9b2063867b937e64e2ec7483364a79917e157fa98c5d94b5c1fffea987b")},
    // Known to settings records as the compressed large model; not offered, but still resolvable.
    {QStringLiteral("large-v3-v20240930_626MB"), repository, QStringLiteral("ggml-large-v3-turbo-q5_0.bin"),
     revision, 574041195,
     QByteArrayLiteral("394221709cd5ad1f40c46e6031ca61bce88931e6e088c188294c6d5a55ffa7e2")},
}};
} // namespace

QUrl WhisperModelFile::downloadUrl(const QUrl& hubBase) const
{
    return appendingPath(hubBase,
                         repository + QStringLiteral("/resolve/") + revision + QLatin1Char('/') + fileName);
}

namespace WhisperModelCatalog {

QStringList availableModelIDs()
{
    return {QStringLiteral("large-v3-v20240930_turbo"), QStringLiteral("small")};
}

QString defaultModel()
{
    return availableModelIDs().constFirst();
}

std::optional<WhisperModelFile> file(const QString& modelID)
{
    for (const WhisperModelFile& candidate : files) {
        if (candidate.modelID == modelID) {
            return candidate;
        }
    }
    return std::nullopt;
}

QUrl hubBaseUrl()
{
    const QString endpoint = qEnvironmentVariable("HF_ENDPOINT").trimmed();
    if (!endpoint.isEmpty()) {
        const QUrl url(endpoint);
        if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty()) {
            return url;
        }
    }
    return QUrl(QStringLiteral("https://huggingface.co"));
}

} // namespace WhisperModelCatalog
