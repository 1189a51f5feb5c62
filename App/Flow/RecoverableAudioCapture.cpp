#include "Flow/RecoverableAudioCapture.h"

#include "Backends/Upload/PCM16WAV.h"
#include "Foundation/Detached.h"
#include "Foundation/FileError.h"
#include "Foundation/OffThread.h"
#include "Foundation/PrivateFolders.h"
#include "Platform/PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Far more failures in one second than anyone can produce; beyond it something else is wrong.
constexpr int maximumSuffix = 1000;

// A new file of its own: the name is taken only if nobody has it, so no recording ever replaces another.
std::unique_ptr<QFile> createUniqueFile(const QString& folder, const QString& baseName,
                                        const QString& extension)
{
    QString path;
    for (int suffix = 1; suffix <= maximumSuffix; ++suffix) {
        const QString name = suffix == 1 ? baseName : QStringLiteral("%1-%2").arg(baseName).arg(suffix);
        path = QDir(folder).filePath(name + QLatin1Char('.') + extension);
        auto file = std::make_unique<QFile>(path);
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
            return file;
        }
        if (QFileInfo::exists(path)) {
            continue;
        }
        throw FileError(FileError::Operation::create, path, file->errorString());
    }
    throw FileError(FileError::Operation::create, path,
                    QStringLiteral("every name for this second is taken"));
}

// QFile buffers what it is given: a full disk shows only when the buffer goes to the file, so the recording
// counts as kept only once every byte has reached it. Otherwise the file is removed, never left behind empty
// or cut short as if it held the recording.
void writeAll(QFile& file, const QList<QByteArray>& parts)
{
    bool written = true;
    for (const QByteArray& part : parts) {
        written = written && file.write(part) == part.size();
    }
    written = written && file.flush();
    const QString reason = file.errorString();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        file.remove();
        throw FileError(FileError::Operation::write, file.fileName(), written ? file.errorString() : reason);
    }
}

QString writeWav(const QString& folder, const QString& baseName, const QByteArray& samples, qint64 sampleRate)
{
    const std::unique_ptr<QFile> file = createUniqueFile(folder, baseName, QStringLiteral("wav"));
    QByteArray header;
    try {
        header = PCM16WAV::header(samples.size(), sampleRate, file->fileName());
    } catch (const FileError&) {
        file->remove();
        throw;
    }
    writeAll(*file, {header, samples});
    return file->fileName();
}

QString copyFile(const QString& folder, const QString& baseName, const QString& extension,
                 const QString& source)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        throw FileError(FileError::Operation::read, source, input.errorString());
    }
    const std::unique_ptr<QFile> file = createUniqueFile(folder, baseName, extension);
    writeAll(*file, {input.readAll()});
    return file->fileName();
}
} // namespace

struct RecoverableAudioCapture::State {
    DiagnosticSink log;
    QString folder;
    QString baseName;
    // A file input: its path and its extension ("audio" when it has none).
    std::optional<QString> sourceFile;
    QString extension;
    qint64 sampleRate = 0;
    // A stream input: everything the stream delivered, once it has ended.
    std::optional<Completion<QByteArray>> captured;
    // The outcome of the first finalizeForRecovery() or discard().
    std::optional<Completion<std::optional<QString>>> result;
};

RecoverableAudioCapture::RecoverableAudioCapture(SpeechToTextAudio audio, DiagnosticSink log, QString folder,
                                                 QDateTime createdAt)
    : m_state(std::make_shared<State>())
    , m_audio(audio)
{
    m_state->log = std::move(log);
    m_state->folder = std::move(folder);
    m_state->baseName = QStringLiteral("dictation-") + stamp(createdAt);
    if (const SpeechToTextAudio::Pcm16Stream* stream = audio.asPcm16Stream()) {
        m_state->sampleRate = stream->sampleRate;
        const Completion<QByteArray> captured;
        m_state->captured = captured;
        auto output = PcmChunkChannel::create();
        m_audio = SpeechToTextAudio::pcm16Stream(output, stream->sampleRate);
        startDetached(copy(stream->stream, output, captured), QStringLiteral("recovery copy"));
    } else if (const SpeechToTextAudio::File* file = audio.asFile()) {
        m_state->sourceFile = file->url.toLocalFile();
        const QString suffix = QFileInfo(*m_state->sourceFile).suffix();
        m_state->extension = suffix.isEmpty() ? QStringLiteral("audio") : suffix;
    }
}

QString RecoverableAudioCapture::defaultFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        base = PrivateTempFolder::path();
    }
    return base + QStringLiteral("/lumo/recovered-audio");
}

QString RecoverableAudioCapture::stamp(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODate).replace(QLatin1Char(':'), QLatin1Char('-'));
}

QCoro::Task<std::optional<QString>> RecoverableAudioCapture::finalizeForRecovery()
{
    return finalize(m_state);
}

void RecoverableAudioCapture::discard()
{
    if (!m_state->result) {
        const Completion<std::optional<QString>> nothing;
        nothing.resolve(std::nullopt);
        m_state->result = nothing;
    }
}

// The chunk goes into the copy before the engine may see it; the engine's stream ends as the input does.
QCoro::Task<void> RecoverableAudioCapture::copy(std::shared_ptr<PcmChunkChannel> input,
                                                std::shared_ptr<PcmChunkChannel> output,
                                                Completion<QByteArray> captured)
{
    QByteArray buffer;
    try {
        while (std::optional<QByteArray> chunk = co_await input->next()) {
            buffer.append(*chunk);
            output->push(std::move(*chunk));
        }
        output->finish();
    } catch (...) {
        output->fail(std::current_exception());
    }
    captured.resolve(std::move(buffer));
}

QCoro::Task<std::optional<QString>> RecoverableAudioCapture::finalize(std::shared_ptr<State> state)
{
    if (state->result) {
        co_return co_await state->result->wait();
    }
    const Completion<std::optional<QString>> result;
    state->result = result;
    const std::optional<QString> path = co_await write(state);
    result.resolve(path);
    co_return path;
}

QCoro::Task<std::optional<QString>> RecoverableAudioCapture::write(std::shared_ptr<State> state)
{
    QByteArray samples;
    if (state->captured) {
        samples = co_await state->captured->wait();
        if (samples.isEmpty()) {
            co_return std::nullopt;
        }
    }
    try {
        // Recordings are nobody else's.
        createPrivateFolders(state->folder);
    } catch (const FileError& error) {
        state->log(QStringLiteral("Could not create recovery directory: ") + error.description());
        co_return std::nullopt;
    }
    if (state->sourceFile) {
        auto work = [folder = state->folder, baseName = state->baseName, extension = state->extension,
                     source = *state->sourceFile] { return copyFile(folder, baseName, extension, source); };
        try {
            const QString path = co_await runOffThread(std::move(work));
            co_return path;
        } catch (const FileError& error) {
            state->log(QStringLiteral("Could not preserve recovery audio file: ") + error.description());
            co_return std::nullopt;
        }
    }
    auto work = [folder = state->folder, baseName = state->baseName, samples,
                 sampleRate = state->sampleRate] { return writeWav(folder, baseName, samples, sampleRate); };
    try {
        const QString path = co_await runOffThread(std::move(work));
        co_return path;
    } catch (const FileError& error) {
        state->log(QStringLiteral("Could not write recovered WAV: ") + error.description());
        co_return std::nullopt;
    }
}
