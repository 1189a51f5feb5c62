#include "AudioReader.h"
#include "SoxrFunctions.h"

#include "Foundation/FileError.h"
#include "Foundation/OffThread.h"
#include "Platform/SndfileFunctions.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

AudioReaderError::AudioReaderError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
{
}

QString AudioReaderError::description() const
{
    switch (m_kind) {
    case Kind::unsupportedFormat:
        return QCoreApplication::translate("AudioReader", "Unsupported audio format: ") + m_detail;
    case Kind::conversionFailed:
        return QCoreApplication::translate("AudioReader", "Audio conversion failed: ") + m_detail;
    }
    Q_UNREACHABLE();
}

namespace {
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sndfileFunctions().close(file); }
};
struct SoxrDeleter {
    void operator()(soxr* resampler) const { soxrFunctions().destroy(resampler); }
};
using SoundFile = std::unique_ptr<SNDFILE, SndfileCloser>;
using Resampler = std::unique_ptr<soxr, SoxrDeleter>;

// Frame counts stay below 2^32, as a platform converter would require; longer files fail cleanly.
constexpr double maxFrames = 4294967295.0;

QString formatText(double sampleRate, int channels, const char* sampleType)
{
    return QStringLiteral("<%1 ch, %2 Hz, %3>").arg(channels).arg(sampleRate).arg(QLatin1String(sampleType));
}

[[noreturn]] void conversionFailed(const QString& detail)
{
    throw AudioReaderError(AudioReaderError::Kind::conversionFailed, detail);
}

SoundFile open(const QString& path, SF_INFO& info)
{
    if (!sndfileFunctions().loaded) {
        throw FileError(FileError::Operation::read, path, QStringLiteral("libsndfile.so.1 cannot be loaded"));
    }
    SoundFile file(sndfileFunctions().open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!file) {
        throw FileError(FileError::Operation::read, path,
                        QString::fromUtf8(sndfileFunctions().strerror(nullptr)));
    }
    return file;
}

// The whole file as float frames averaged over its channels.
std::vector<float> readMono(SNDFILE* file, const SF_INFO& info, const QString& path)
{
    std::vector<float> frames;
    try {
        frames.resize(std::size_t(info.frames) * std::size_t(info.channels));
    } catch (const std::bad_alloc&) {
        conversionFailed(QStringLiteral("Cannot allocate source buffer"));
    }
    const sf_count_t read = sndfileFunctions().readfFloat(file, frames.data(), info.frames);
    if (read < info.frames && sndfileFunctions().error(file) != SF_ERR_NO_ERROR) {
        throw FileError(FileError::Operation::read, path,
                        QString::fromUtf8(sndfileFunctions().strerror(file)));
    }
    const std::size_t channels = std::size_t(info.channels);
    for (std::size_t frame = 0; frame < std::size_t(read); ++frame) {
        float sum = 0;
        for (std::size_t channel = 0; channel < channels; ++channel) {
            sum += frames[frame * channels + channel];
        }
        frames[frame] = sum / float(channels);
    }
    frames.resize(std::size_t(read));
    return frames;
}

std::vector<qint16> resample(soxr* resampler, const std::vector<float>& source, std::size_t capacity)
{
    std::vector<qint16> target;
    try {
        target.resize(capacity);
    } catch (const std::bad_alloc&) {
        conversionFailed(QStringLiteral("Cannot allocate target buffer"));
    }
    std::size_t consumed = 0;
    std::size_t produced = 0;
    // All input first, then a drain (null input) until the resampler has nothing left.
    for (bool draining = false;;) {
        std::size_t used = 0;
        std::size_t written = 0;
        const soxr_error_t error = soxrFunctions().process(
            resampler, draining ? nullptr : source.data() + consumed, draining ? 0 : source.size() - consumed,
            &used, target.data() + produced, target.size() - produced, &written);
        if (error) {
            conversionFailed(QString::fromUtf8(error));
        }
        consumed += used;
        produced += written;
        if (!draining && consumed == source.size()) {
            draining = true;
        } else if (draining && (written == 0 || produced == target.size())) {
            break;
        }
    }
    target.resize(produced);
    return target;
}

QByteArray readBlocking(const QUrl& url, double targetSampleRate)
{
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    if (!url.isLocalFile()) {
        throw FileError(FileError::Operation::read, path, QStringLiteral("Not a local file"));
    }
    SF_INFO info{};
    const SoundFile file = open(path, info);

    if (!std::isfinite(targetSampleRate) || targetSampleRate <= 0) {
        throw AudioReaderError(AudioReaderError::Kind::unsupportedFormat,
                               QStringLiteral("Cannot build target PCM16 format"));
    }
    const QString sourceText = formatText(info.samplerate, info.channels, "Float32");
    const QString targetText = formatText(targetSampleRate, 1, "Int16");

    const SoxrFunctions& soxr = soxrFunctions();
    if (!soxr.loaded) {
        conversionFailed(QStringLiteral("libsoxr.so.0 cannot be loaded"));
    }
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr.ioSpec(SOXR_FLOAT32_I, SOXR_INT16_I);
    const soxr_quality_spec_t quality = soxr.qualitySpec(SOXR_HQ, 0);
    const Resampler resampler(
        info.samplerate > 0 && info.channels > 0
            ? soxr.create(info.samplerate, targetSampleRate, 1, &error, &io, &quality, nullptr)
            : nullptr);
    if (!resampler || error) {
        conversionFailed(QStringLiteral("Cannot create converter from %1 to %2").arg(sourceText, targetText));
    }
    if (double(info.frames) >= maxFrames) {
        conversionFailed(QStringLiteral("The file is too long to convert in one piece"));
    }

    const std::vector<float> source = readMono(file.get(), info, path);
    const double capacity = std::floor(double(source.size()) * (targetSampleRate / info.samplerate) + 4096.0);
    if (!std::isfinite(capacity) || capacity >= maxFrames) {
        conversionFailed(QStringLiteral("The file is too long to convert in one piece"));
    }
    const std::vector<qint16> target = resample(resampler.get(), source, std::size_t(capacity));

    QByteArray bytes(qsizetype(target.size() * 2), Qt::Uninitialized);
    qToLittleEndian<qint16>(target.data(), qsizetype(target.size()), bytes.data());
    return bytes;
}
} // namespace

namespace AudioReader {

QCoro::Task<QByteArray> readPCM16(QUrl url, double targetSampleRate)
{
    QCoro::Task<QByteArray> reading =
        runOffThread([url, targetSampleRate] { return readBlocking(url, targetSampleRate); });
    co_return co_await std::move(reading);
}

} // namespace AudioReader
