#include "Backends/Realtime/PcmStreamResampler.h"

#include "SoxrFunctions.h"

#include <QtEndian>

#include <vector>

PcmResamplingError::PcmResamplingError(QString reason)
    : m_reason(std::move(reason))
{
}

QString PcmResamplingError::description() const
{
    return QStringLiteral("The audio could not be resampled: ") + m_reason;
}

void PcmStreamResampler::Deleter::operator()(soxr* resampler) const
{
    soxrFunctions().destroy(resampler);
}

PcmStreamResampler::PcmStreamResampler(double fromRate, double toRate)
    : m_ratio(toRate / fromRate)
{
    const SoxrFunctions& soxr = soxrFunctions();
    if (!soxr.loaded) {
        throw PcmResamplingError(QStringLiteral("libsoxr.so.0 cannot be loaded"));
    }
    soxr_io_spec_t io = soxr.ioSpec(SOXR_INT16_I, SOXR_INT16_I);
    // The same input always gives the same output, whichever pieces it came in.
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t quality = soxr.qualitySpec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    m_resampler.reset(soxr.create(fromRate, toRate, 1, &error, &io, &quality, nullptr));
    if (!m_resampler || error) {
        throw PcmResamplingError(error ? QString::fromUtf8(error) : QStringLiteral("no resampler"));
    }
}

PcmStreamResampler::~PcmStreamResampler() = default;

QByteArray PcmStreamResampler::push(const QByteArray& pcm)
{
    const QByteArray bytes = m_halfSample + pcm;
    const qsizetype whole = bytes.size() - bytes.size() % 2;
    m_halfSample = bytes.sliced(whole);
    return convert(bytes.first(whole), false);
}

QByteArray PcmStreamResampler::finish()
{
    // A half sample left at the very end was never a sample: it is dropped, as a recording's last odd byte.
    m_halfSample.clear();
    return convert({}, true);
}

// Feeds the samples (all of them, or an end of input when `last`) and collects whatever comes out, asking
// again while the output room was filled.
QByteArray PcmStreamResampler::convert(const QByteArray& pcm, bool last)
{
    std::vector<qint16> input(std::size_t(pcm.size() / 2));
    if (!input.empty()) {
        qFromLittleEndian<qint16>(pcm.constData(), qsizetype(input.size()), input.data());
    }
    std::vector<qint16> output(std::size_t(double(input.size()) * m_ratio) + 1024);
    std::size_t consumed = 0;
    std::size_t produced = 0;
    for (;;) {
        std::size_t used = 0;
        std::size_t written = 0;
        // A null input is libsoxr's end of input; an empty piece in the middle is a real, empty one.
        const qint16 empty = 0;
        const qint16* from = last ? nullptr : (input.empty() ? &empty : input.data() + consumed);
        const soxr_error_t error =
            soxrFunctions().process(m_resampler.get(), from, last ? 0 : input.size() - consumed, &used,
                                    output.data() + produced, output.size() - produced, &written);
        if (error) {
            throw PcmResamplingError(QString::fromUtf8(error));
        }
        consumed += used;
        produced += written;
        if (produced == output.size()) {
            output.resize(output.size() * 2);
            continue;
        }
        if (last ? written == 0 : consumed == input.size()) {
            break;
        }
    }
    if (produced == 0) {
        return {};
    }
    QByteArray bytes(qsizetype(produced * 2), Qt::Uninitialized);
    qToLittleEndian<qint16>(output.data(), qsizetype(produced), bytes.data());
    return bytes;
}
