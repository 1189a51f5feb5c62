#include "Backends/Zizive/LocalZiziveRuntime.h"

#include "Foundation/LinuxWording.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString home()
{
    return QDir::homePath();
}

QString applicationInterpreter()
{
    return LocalZiziveRuntime::applicationSupportPath() + QStringLiteral("/zizive-venv/bin/python");
}

QString cacheInterpreterFolder()
{
    return home() + QStringLiteral("/.cache/lumo-hviske-spike/venv");
}

QString cacheInterpreter()
{
    return cacheInterpreterFolder() + QStringLiteral("/bin/python");
}

QString cacheModelFolder()
{
    return home() + QStringLiteral("/.cache/lumo-hviske-spike/hf");
}

QString applicationModelFolder()
{
    return LocalZiziveRuntime::applicationSupportPath() + QStringLiteral("/models/huggingface");
}

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

QString expandHome(const QString& path)
{
    if (path == QStringLiteral("~")) {
        return home();
    }
    if (path.startsWith(QStringLiteral("~/"))) {
        return home() + path.mid(1);
    }
    return path;
}

std::optional<QString> detectedInterpreter()
{
    if (isExecutableFile(applicationInterpreter())) {
        return applicationInterpreter();
    }
    if (isExecutableFile(cacheInterpreter())) {
        return cacheInterpreter();
    }
    return std::nullopt;
}
} // namespace

LocalZiziveBackendError::LocalZiziveBackendError(Kind kind, QString text, qint32 exitCode)
    : m_kind(kind)
    , m_text(std::move(text))
    , m_exitCode(exitCode)
{
}

LocalZiziveBackendError LocalZiziveBackendError::unsupportedAudio(QString reason)
{
    return LocalZiziveBackendError(Kind::unsupportedAudio, std::move(reason));
}

LocalZiziveBackendError LocalZiziveBackendError::processFailed(qint32 exitCode, QString output)
{
    return LocalZiziveBackendError(Kind::processFailed, std::move(output), exitCode);
}

LocalZiziveBackendError LocalZiziveBackendError::invalidRunnerOutput(QString output)
{
    return LocalZiziveBackendError(Kind::invalidRunnerOutput, std::move(output));
}

LocalZiziveBackendError LocalZiziveBackendError::runtimeMissing()
{
    return LocalZiziveBackendError(Kind::runtimeMissing);
}

QString LocalZiziveBackendError::description() const
{
    switch (m_kind) {
    case Kind::unsupportedAudio:
        return QStringLiteral("Local Zizive cannot transcribe this audio: ") + m_text;
    case Kind::processFailed:
        return QStringLiteral("Local Zizive process failed with exit code %1: ").arg(m_exitCode) + m_text;
    case Kind::invalidRunnerOutput:
        return QStringLiteral("Local Zizive returned invalid output: ") + m_text;
    case Kind::runtimeMissing:
        return LinuxWording::ziziveRuntimeMissing();
    }
    return {};
}

namespace LocalZiziveRuntime {

QString applicationSupportPath()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) {
        data = QDir::tempPath();
    }
    return data + QStringLiteral("/lumo");
}

QString snapshotPath(const QString& hfHome)
{
    QString repository = modelID;
    repository.replace(QLatin1Char('/'), QStringLiteral("--"));
    return hfHome + QStringLiteral("/hub/models--") + repository + QStringLiteral("/snapshots/") +
           modelRevision;
}

LocalZiziveRuntimeStatus runtimeStatus()
{
    const std::optional<QString> python = detectedInterpreter();
    const QString modelFolder = python == cacheInterpreter() && exists(cacheModelFolder())
                                    ? cacheModelFolder()
                                    : applicationModelFolder();
    LocalZiziveRuntimeStatus status;
    if (python) {
        status.pythonURL = QUrl::fromLocalFile(*python);
    }
    status.hfHomeURL = QUrl::fromLocalFile(modelFolder);
    status.modelSnapshotURL = QUrl::fromLocalFile(snapshotPath(modelFolder));
    status.hasPythonRuntime = python.has_value();
    status.hasModelSnapshot = exists(snapshotPath(modelFolder));
    return status;
}

QUrl resolvePythonURL(const std::optional<QUrl>& preferredURL)
{
    if (preferredURL && isExecutableFile(preferredURL->toLocalFile())) {
        return *preferredURL;
    }
    const QString variable = qEnvironmentVariable("LUMO_ZIZIVE_PYTHON");
    if (!variable.isEmpty() && isExecutableFile(expandHome(variable))) {
        return QUrl::fromLocalFile(expandHome(variable));
    }
    if (const auto python = detectedInterpreter()) {
        return QUrl::fromLocalFile(*python);
    }
    throw LocalZiziveBackendError::runtimeMissing();
}

QUrl resolveHFHomeURL(const std::optional<QUrl>& preferredURL, const QUrl& pythonURL)
{
    if (preferredURL) {
        return *preferredURL;
    }
    const QString variable = qEnvironmentVariable("LUMO_ZIZIVE_HF_HOME");
    if (!variable.isEmpty()) {
        return QUrl::fromLocalFile(expandHome(variable));
    }
    if (pythonURL.toLocalFile().startsWith(cacheInterpreterFolder()) && exists(cacheModelFolder())) {
        return QUrl::fromLocalFile(cacheModelFolder());
    }
    return QUrl::fromLocalFile(applicationModelFolder());
}

} // namespace LocalZiziveRuntime
