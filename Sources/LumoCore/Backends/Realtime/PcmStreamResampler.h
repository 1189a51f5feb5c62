#pragma once

#include "Foundation/LumoError.h"

#include <QByteArray>

#include <memory>

struct soxr;

// The resampler could not be set up or failed a conversion: libsoxr's own reason.
class PcmResamplingError : public LumoError {
public:
    explicit PcmResamplingError(QString reason);
    QString description() const override;

private:
    QString m_reason;
};

// One dictation's audio taken from one sample rate to another by a libsoxr stream: 16-bit little-endian mono
// samples in, the same out. The filter keeps its state from one piece to the next, so audio that arrives in
// pieces comes out as it would have if it had been converted whole: there is no seam where the pieces meet,
// and a sample cut in two by a border is put back together.
class PcmStreamResampler {
public:
    // Throws PcmResamplingError when libsoxr cannot be loaded or refuses the rates.
    PcmStreamResampler(double fromRate, double toRate);
    ~PcmStreamResampler();
    PcmStreamResampler(const PcmStreamResampler&) = delete;
    PcmStreamResampler& operator=(const PcmStreamResampler&) = delete;

    // The converted samples the filter has ready after `pcm`; the last few of a piece come out with the
    // next one, or with finish(). Throws PcmResamplingError.
    QByteArray push(const QByteArray& pcm);
    // Everything still in the filter. The stream ends with it: nothing may be pushed after it.
    QByteArray finish();

private:
    struct Deleter {
        void operator()(soxr* resampler) const;
    };

    QByteArray convert(const QByteArray& pcm, bool last);

    std::unique_ptr<soxr, Deleter> m_resampler;
    double m_ratio;
    QByteArray m_halfSample;
};
