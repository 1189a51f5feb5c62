#include "Backends/OnDevice/WhisperModelDownloader.h"

#include "Backends/OnDevice/WhisperModelStore.h"
#include "Foundation/Completion.h"
#include "Foundation/FileError.h"
#include "Foundation/UuidText.h"
#include "Network/SharedNetworkManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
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
    {
        // Precise: Qt's default may fire a limit up to 5 % early.
        m_stallTimer.setTimerType(Qt::PreciseTimer);
        m_stallTimer.setSingleShot(true);
        m_stallTimer.setInterval(stallLimit);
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
        QNetworkRequest request(m_url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        m_reply = sharedNetworkManager().get(request);
        const std::weak_ptr<DownloadJob> weak = weak_from_this();
        // A connection that stays open without delivering anything never ends by itself: the transfer fails
        // once nothing has arrived, headers or body, for the stall limit.
        QObject::connect(&m_stallTimer, &QTimer::timeout, [weak] {
            if (auto job = weak.lock()) {
                job->stalled();
            }
        });
        m_stallTimer.start();
        QObject::connect(m_reply, &QNetworkReply::metaDataChanged, &m_handlers, [weak] {
            if (auto job = weak.lock()) {
                job->m_stallTimer.start();
            }
        });
        QObject::connect(m_reply, &QNetworkReply::readyRead, &m_handlers, [weak] {
            if (auto job = weak.lock()) {
                job->m_stallTimer.start();
                job->receive();
            }
        });
        QObject::connect(m_reply, &QNetworkReply::finished, &m_handlers, [weak] {
            if (auto job = weak.lock()) {
                job->complete();
            }
        });
    }

private:
    int status() const { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    void receive()
    {
        if (m_ended || status() != 200) {
            return; // an error page's body is not the model; complete() reports the status
        }
        const QByteArray data = m_reply->readAll();
        if (m_received + data.size() > m_file.byteSize) {
            fail(std::make_exception_ptr(
                WhisperModelDownloadError::sizeMismatch(m_file.byteSize, m_received + data.size())));
            return;
        }
        if (m_partial.write(data) != data.size()) {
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

    void complete()
    {
        if (m_ended) {
            return;
        }
        if (m_reply->error() != QNetworkReply::NoError || status() != 200) {
            const int code = status();
            fail(std::make_exception_ptr(code >= 300 || (code > 0 && code != 200)
                                             ? WhisperModelDownloadError::httpStatus(code)
                                             : WhisperModelDownloadError::transport(m_reply->errorString())));
            return;
        }
        receive();
        if (m_ended) {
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

    void stalled()
    {
        const QString seconds = QString::number(double(m_stallTimer.interval()) / 1000.0);
        fail(std::make_exception_ptr(WhisperModelDownloadError::transport(
            QStringLiteral("nothing arrived from the server for %1 seconds").arg(seconds))));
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
        m_stallTimer.stop();
        if (m_reply) {
            // Only our own handlers: the reply's other connections are how the abort reaches the connection.
            QObject::disconnect(m_reply, nullptr, &m_handlers, nullptr);
            m_reply->abort();
        }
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
        m_stallTimer.stop();
        if (m_reply) {
            m_reply->deleteLater();
        }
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
    std::vector<std::weak_ptr<ModelDownloadProgress::State>> m_listeners;
    QPointer<QNetworkReply> m_reply;
    QObject m_handlers; // the context of our connections to the reply
    QTimer m_stallTimer;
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
