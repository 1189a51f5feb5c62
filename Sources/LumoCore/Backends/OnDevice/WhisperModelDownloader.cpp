#include "Backends/OnDevice/WhisperModelDownloader.h"

#include "Backends/OnDevice/WhisperModelStore.h"
#include "Foundation/Completion.h"
#include "Foundation/Detached.h"
#include "Foundation/FileError.h"
#include "Foundation/UuidText.h"
#include "Network/HttpClient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QUuid>

#include <cmath>
#include <deque>
#include <filesystem>
#include <vector>

WhisperModelDownloadError::WhisperModelDownloadError(Kind kind, QString detail, int status, qint64 expected,
                                                     qint64 received)
    : m_kind(kind)
    , m_detail(std::move(detail))
    , m_status(status)
    , m_expected(expected)
    , m_received(received)
{
}

WhisperModelDownloadError WhisperModelDownloadError::unknownModel(QString modelID)
{
    return WhisperModelDownloadError(Kind::unknownModel, std::move(modelID));
}

WhisperModelDownloadError WhisperModelDownloadError::notDownloaded(QString modelID)
{
    return WhisperModelDownloadError(Kind::notDownloaded, std::move(modelID));
}

WhisperModelDownloadError WhisperModelDownloadError::httpStatus(int status)
{
    return WhisperModelDownloadError(Kind::httpStatus, {}, status);
}

WhisperModelDownloadError WhisperModelDownloadError::transport(QString reason)
{
    return WhisperModelDownloadError(Kind::transport, std::move(reason));
}

WhisperModelDownloadError WhisperModelDownloadError::sizeMismatch(qint64 expected, qint64 received)
{
    return WhisperModelDownloadError(Kind::sizeMismatch, {}, 0, expected, received);
}

WhisperModelDownloadError WhisperModelDownloadError::hashMismatch()
{
    return WhisperModelDownloadError(Kind::hashMismatch);
}

QString WhisperModelDownloadError::description() const
{
    switch (m_kind) {
    case Kind::unknownModel:
        return QStringLiteral("Unknown on-device model '%1'.").arg(m_detail);
    case Kind::notDownloaded:
        return QStringLiteral("The on-device model '%1' is not downloaded.").arg(m_detail);
    case Kind::httpStatus:
        return QStringLiteral("The model download failed with HTTP status %1.").arg(m_status);
    case Kind::transport:
        return QStringLiteral("The model download failed: %1").arg(m_detail);
    case Kind::sizeMismatch:
        return QStringLiteral("The downloaded model has %1 bytes instead of %2; it was discarded.")
            .arg(m_received)
            .arg(m_expected);
    case Kind::hashMismatch:
        return QStringLiteral(
            "The downloaded model does not match its pinned SHA-256 checksum; it was discarded.");
    }
    return {};
}

class DownloadJob;

struct ModelDownloadProgress::State {
    std::deque<double> values;
    bool finished = false;
    std::exception_ptr error;
    std::optional<Completion<bool>> wakeup;
    std::weak_ptr<DownloadJob> job;

    void wake()
    {
        if (auto pending = std::exchange(wakeup, std::nullopt)) {
            pending->resolve(true);
        }
    }
    void push(double fraction)
    {
        if (!finished) {
            values.push_back(fraction);
            wake();
        }
    }
    void end(std::exception_ptr failure)
    {
        if (!finished) {
            finished = true;
            error = std::move(failure);
            wake();
        }
    }
};

namespace {
QHash<QString, std::shared_ptr<DownloadJob>>& runningJobs()
{
    static QHash<QString, std::shared_ptr<DownloadJob>> jobs;
    return jobs;
}
} // namespace

// One transfer of one model file into its folder, shared by every listener of that folder. Lives in the
// registry of running jobs until it succeeds, fails or loses its last listener.
class DownloadJob : public std::enable_shared_from_this<DownloadJob> {
public:
    DownloadJob(WhisperModelFile file, QString downloadBase, QUrl hubBase,
                std::chrono::milliseconds stallLimit)
        : m_file(std::move(file))
        , m_base(std::move(downloadBase))
        , m_url(m_file.downloadUrl(hubBase))
        , m_key(WhisperModelStore::modelFolder(m_base, m_file.modelID))
        , m_stallLimit(stallLimit)
    {
    }

    const QString& key() const { return m_key; }

    void addListener(const std::shared_ptr<ModelDownloadProgress::State>& listener)
    {
        listener->job = weak_from_this();
        if (m_lastPermille > 0) {
            listener->push(m_lastFraction);
        }
        m_listeners.push_back(listener);
    }

    void removeListener(const ModelDownloadProgress::State* listener)
    {
        std::erase_if(m_listeners, [listener](const auto& weak) {
            const auto strong = weak.lock();
            return !strong || strong.get() == listener;
        });
        if (m_listeners.empty()) {
            abandon();
        }
    }

    void begin()
    {
        // A failure to create the folder shows up as the partial file failing to open.
        QDir().mkpath(m_key);
        m_partial.setFileName(m_key + QLatin1Char('/') + m_file.fileName + QStringLiteral(".partial-") +
                              UuidText::write(QUuid::createUuid()));
        if (!m_partial.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fail(std::make_exception_ptr(
                FileError(FileError::Operation::create, m_partial.fileName(), m_partial.errorString())));
            return;
        }
        startDetached(transfer(shared_from_this()), QStringLiteral("model download"));
    }

private:
    // The request, written to the partial file as it arrives. The job lives as long as its transfer.
    static QCoro::Task<void> transfer(std::shared_ptr<DownloadJob> self)
    {
        HttpRequest request;
        request.url = self->m_url;
        // A connection that stays open without delivering anything never ends by itself: the transfer fails
        // once nothing has arrived, headers or body, for the stall limit.
        request.timeout = self->m_stallLimit;
        // The hub hands its files over to a content network on another host.
        request.redirects = HttpRequest::Redirects::anyOriginWithoutHeaders;
        request.receiveBody = [job = self.get()](int status, QByteArrayView piece) {
            job->receive(status, piece);
        };
        try {
            const HttpResponse response =
                co_await HttpClient::shared().send(std::move(request), self->m_stop);
            self->complete(response.status);
        } catch (const TransportError& error) {
            self->fail(
                std::make_exception_ptr(error.kind() == TransportError::Kind::timedOut
                                            ? self->stalled()
                                            : WhisperModelDownloadError::transport(error.description())));
        } catch (const CancellationError&) {
            // The job ended first: a failure it found in the data, or its last listener left.
        }
    }

    void receive(int status, QByteArrayView data)
    {
        if (m_ended || status != 200) {
            return; // an error page's body is not the model; complete() reports the status
        }
        if (m_received + data.size() > m_file.byteSize) {
            fail(std::make_exception_ptr(
                WhisperModelDownloadError::sizeMismatch(m_file.byteSize, m_received + data.size())));
            return;
        }
        if (m_partial.write(data.data(), data.size()) != data.size()) {
            fail(std::make_exception_ptr(
                FileError(FileError::Operation::write, m_partial.fileName(), m_partial.errorString())));
            return;
        }
        m_hash.addData(data);
        m_received += data.size();
        report();
    }

    // At most a thousand values per download, however small the network's pieces are.
    void report()
    {
        const double fraction = double(m_received) / double(m_file.byteSize);
        const int permille = int(std::floor(fraction * 1000.0));
        if (permille <= m_lastPermille) {
            return;
        }
        m_lastPermille = permille;
        m_lastFraction = fraction;
        forEachListener([fraction](auto& listener) { listener.push(fraction); });
    }

    void complete(int status)
    {
        if (m_ended) {
            return;
        }
        if (status != 200) {
            fail(std::make_exception_ptr(WhisperModelDownloadError::httpStatus(status)));
            return;
        }
        try {
            install();
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        finish(nullptr);
    }

    void install()
    {
        if (!m_partial.flush()) {
            throw FileError(FileError::Operation::write, m_partial.fileName(), m_partial.errorString());
        }
        m_partial.close();
        if (m_received != m_file.byteSize) {
            throw WhisperModelDownloadError::sizeMismatch(m_file.byteSize, m_received);
        }
        if (m_hash.result().toHex() != m_file.sha256) {
            throw WhisperModelDownloadError::hashMismatch();
        }
        QFile::remove(WhisperModelStore::manifestPath(m_base, m_file.modelID));
        const QString target = WhisperModelStore::modelFilePath(m_base, m_file);
        std::error_code error;
        std::filesystem::rename(m_partial.fileName().toStdString(), target.toStdString(), error);
        if (error) {
            throw FileError(FileError::Operation::move, target, QString::fromStdString(error.message()));
        }
        WhisperModelStore::writeManifest(m_base, m_file);
        forEachListener([](auto& listener) { listener.push(1.0); });
    }

    WhisperModelDownloadError stalled() const
    {
        const QString seconds = QString::number(double(m_stallLimit.count()) / 1000.0);
        return WhisperModelDownloadError::transport(
            QStringLiteral("nothing arrived from the server for %1 seconds").arg(seconds));
    }

    void fail(std::exception_ptr error)
    {
        stopTransfer();
        finish(std::move(error));
    }

    void abandon()
    {
        stopTransfer();
        finish(nullptr);
    }

    void stopTransfer()
    {
        m_stop.cancel();
        if (m_partial.isOpen()) {
            m_partial.close();
        }
        if (!m_partial.fileName().isEmpty()) {
            QFile::remove(m_partial.fileName());
        }
    }

    void finish(std::exception_ptr error)
    {
        if (m_ended) {
            return;
        }
        m_ended = true;
        // The registry may hold the last reference: this job lives on until its listeners have been told.
        const auto keepAlive = shared_from_this();
        runningJobs().remove(m_key);
        forEachListener([&error](auto& listener) { listener.end(error); });
        m_listeners.clear();
    }

    template <typename F> void forEachListener(F&& f)
    {
        const auto listeners = m_listeners;
        for (const auto& weak : listeners) {
            if (auto listener = weak.lock()) {
                f(*listener);
            }
        }
    }

    WhisperModelFile m_file;
    QString m_base;
    QUrl m_url;
    QString m_key;
    std::chrono::milliseconds m_stallLimit;
    std::vector<std::weak_ptr<ModelDownloadProgress::State>> m_listeners;
    CancellationToken m_stop;
    QFile m_partial;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_received = 0;
    int m_lastPermille = -1;
    double m_lastFraction = 0;
    bool m_ended = false;
};

ModelDownloadProgress::ModelDownloadProgress(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

ModelDownloadProgress::~ModelDownloadProgress()
{
    stop();
}

void ModelDownloadProgress::stop()
{
    if (m_state->finished) {
        return;
    }
    m_state->end(nullptr);
    if (auto job = m_state->job.lock()) {
        job->removeListener(m_state.get());
    }
}

QCoro::Task<std::optional<double>> ModelDownloadProgress::next(CancellationToken token)
{
    for (;;) {
        if (!m_state->values.empty()) {
            const double value = m_state->values.front();
            m_state->values.pop_front();
            co_return value;
        }
        if (m_state->finished) {
            if (m_state->error) {
                std::rethrow_exception(m_state->error);
            }
            co_return std::nullopt;
        }
        const Completion<bool> wakeup;
        m_state->wakeup = wakeup;
        bool cancelled = false;
        try {
            co_await wakeup.wait(token);
        } catch (const CancellationError&) {
            cancelled = true;
        }
        if (cancelled) {
            stop();
            co_return std::nullopt;
        }
    }
}

std::shared_ptr<ModelDownloadProgress> WhisperModelDownloads::start(WhisperModelFile file,
                                                                    QString downloadBase, QUrl hubBase,
                                                                    std::chrono::milliseconds stallLimit)
{
    auto state = std::make_shared<ModelDownloadProgress::State>();
    std::shared_ptr<ModelDownloadProgress> progress(new ModelDownloadProgress(state));
    const QString key = WhisperModelStore::modelFolder(downloadBase, file.modelID);
    if (auto running = runningJobs().value(key)) {
        running->addListener(state);
        return progress;
    }
    auto job = std::make_shared<DownloadJob>(std::move(file), std::move(downloadBase), std::move(hubBase),
                                             stallLimit);
    runningJobs().insert(key, job);
    job->addListener(state);
    job->begin();
    return progress;
}

std::shared_ptr<ModelDownloadProgress> WhisperModelDownloads::failed(std::exception_ptr error)
{
    auto state = std::make_shared<ModelDownloadProgress::State>();
    state->end(std::move(error));
    return std::shared_ptr<ModelDownloadProgress>(new ModelDownloadProgress(state));
}
