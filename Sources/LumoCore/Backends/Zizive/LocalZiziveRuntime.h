#pragma once

#include "Foundation/LumoError.h"

#include <QUrl>

#include <optional>

// The local Zizive engine's failures; the descriptions are the texts shown.
class LocalZiziveBackendError : public LumoError {
public:
    enum class Kind { unsupportedAudio, processFailed, invalidRunnerOutput, runtimeMissing };

    static LocalZiziveBackendError unsupportedAudio(QString reason);
    static LocalZiziveBackendError processFailed(qint32 exitCode, QString output);
    static LocalZiziveBackendError invalidRunnerOutput(QString output);
    static LocalZiziveBackendError runtimeMissing();

    Kind kind() const { return m_kind; }
    qint32 exitCode() const { return m_exitCode; }
    const QString& text() const { return m_text; }
    QString description() const override;

private:
    LocalZiziveBackendError(Kind kind, QString text = {}, qint32 exitCode = 0);
    Kind m_kind;
    QString m_text;
    qint32 m_exitCode;
};

// Whether the Python runtime and the pinned model snapshot that the setup script installs are in place.
struct LocalZiziveRuntimeStatus {
    std::optional<QUrl> pythonURL;
    QUrl hfHomeURL;
    QUrl modelSnapshotURL;
    bool hasPythonRuntime = false;
    bool hasModelSnapshot = false;

    bool isReady() const { return hasPythonRuntime && hasModelSnapshot; }
    bool operator==(const LocalZiziveRuntimeStatus&) const = default;
};

// Where the setup script puts the interpreter and the model cache, and how a transcription finds them. File
// system and environment queries only; nothing is cached, created or changed.
namespace LocalZiziveRuntime {
inline const QString modelID = QStringLiteral("syvai/zizive-v5.3");
inline const QString modelRevision = QStringLiteral("574bc158f3e8ce91af7995be2928f529a05c24b6");

// $XDG_DATA_HOME/lumo, or the temporary folder + "/lumo" when there is no data folder.
QString applicationSupportPath();
// The model hub's cache path of the pinned snapshot under a model folder ("HF_HOME"), derived from the same
// id and revision that the runner loads.
QString snapshotPath(const QString& hfHome);

LocalZiziveRuntimeStatus runtimeStatus();
// The preferred interpreter, LUMO_ZIZIVE_PYTHON, or the detected one, whichever is first executable; throws
// LocalZiziveBackendError::runtimeMissing when none is. Paths are used as written: a virtual environment's
// python is a symlink that must not be resolved, or the environment's packages are lost.
QUrl resolvePythonURL(const std::optional<QUrl>& preferredURL);
QUrl resolveHFHomeURL(const std::optional<QUrl>& preferredURL, const QUrl& pythonURL);
} // namespace LocalZiziveRuntime
