#pragma once

#include "Backends/OnDevice/WhisperModelCatalog.h"
#include "Foundation/CancellationToken.h"
#include "Foundation/LumoError.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

// Why a model is not there to load: it was never downloaded, or its download failed. Disk errors pass
// through as FileError.
class WhisperModelDownloadError : public LumoError {
public:
    enum class Kind { unknownModel, notDownloaded, httpStatus, transport, sizeMismatch, hashMismatch };

    static WhisperModelDownloadError unknownModel(QString modelID);
    static WhisperModelDownloadError notDownloaded(QString modelID);
    static WhisperModelDownloadError httpStatus(int status);
    static WhisperModelDownloadError transport(QString reason);
    static WhisperModelDownloadError sizeMismatch(qint64 expected, qint64 received);
    static WhisperModelDownloadError hashMismatch();

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    QString description() const override;

private:
    WhisperModelDownloadError(Kind kind, QString detail = {}, int status = 0, qint64 expected = 0,
                              qint64 received = 0);
    Kind m_kind;
    QString m_detail;
    int m_status;
    qint64 m_expected;
    qint64 m_received;
};

// One listener's view of a model download: the fractions received so far (0.0 to 1.0, in order, unbounded),
// ending after a final 1.0 on success or with the download's error. Several listeners of the same model share
// one transfer; when the last one stops listening (stop(), its handle dropped, or the token of next()
// cancelled) the transfer is aborted and its partial file removed. Main thread only.
class ModelDownloadProgress {
public:
    ~ModelDownloadProgress();
    ModelDownloadProgress(const ModelDownloadProgress&) = delete;
    ModelDownloadProgress& operator=(const ModelDownloadProgress&) = delete;

    // The next fraction, or none once the download has ended. A cancelled token stops listening and ends the
    // stream normally; a failed download throws its error.
    [[nodiscard]] QCoro::Task<std::optional<double>> next(CancellationToken token = {});
    void stop();

    struct State;

private:
    friend class WhisperModelDownloads;
    explicit ModelDownloadProgress(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

class WhisperModelDownloads {
public:
    // Long enough for a slow hub to answer, short enough that a dead connection does not keep the settings'
    // progress bar spinning forever.
    static constexpr std::chrono::milliseconds defaultStallLimit = std::chrono::seconds(30);

    // Starts downloading `file` into its folder under `downloadBase`, or joins the download of the same
    // folder that is already running. The file goes to a partial file of its own, is checked against the
    // pinned size and SHA-256, renamed into place and only then recorded in the manifest. A transfer that
    // receives nothing for `stallLimit` (no answer, or an answer that stops) fails as a transport error and
    // removes its partial file.
    static std::shared_ptr<ModelDownloadProgress>
    start(WhisperModelFile file, QString downloadBase, QUrl hubBase,
          std::chrono::milliseconds stallLimit = defaultStallLimit);
    // A stream that has already ended with `error`.
    static std::shared_ptr<ModelDownloadProgress> failed(std::exception_ptr error);
};
