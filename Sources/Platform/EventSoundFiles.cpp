#include "Platform/EventSoundFiles.h"

#include "Foundation/FileError.h"
#include "Platform/SndfileFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr int sampleRate = 48000;
// Every sound peaks here, leaving headroom for the sound server's mixing.
constexpr double peak = 0.8;

struct Partial {
    double startHz;
    double endHz; // the pitch glides from startHz to endHz over glideSeconds
    double glideSeconds;
    double amplitude;
    double decaySeconds; // time for the amplitude to fall to 1/e
};

struct Recipe {
    const char* name;
    double seconds;
    QVector<Partial> partials;
};

Recipe recipe(EventSound sound)
{
    switch (sound) {
    case EventSound::recordingStarted:
        return {"recording-started",
                0.18,
                {{1568, 1568, 0, 1.0, 0.045}, {3920, 3920, 0, 0.35, 0.02}, {6270, 6270, 0, 0.12, 0.01}}};
    case EventSound::failed:
        return {"failed",
                0.38,
                {{196, 185, 0.3, 1.0, 0.12}, {392, 370, 0.3, 0.45, 0.07}, {588, 555, 0.3, 0.2, 0.05}}};
    case EventSound::completed:
        return {"completed", 0.12, {{1150, 420, 0.05, 1.0, 0.03}, {2300, 840, 0.05, 0.2, 0.015}}};
    }
    Q_UNREACHABLE();
}

QVector<float> synthesise(const Recipe& recipe)
{
    const int count = int(recipe.seconds * sampleRate);
    QVector<float> samples(count);
    for (const Partial& partial : recipe.partials) {
        double phase = 0;
        for (int index = 0; index < count; ++index) {
            const double t = double(index) / sampleRate;
            const double glide = partial.glideSeconds > 0 ? std::min(t / partial.glideSeconds, 1.0) : 1.0;
            const double frequency = partial.startHz + (partial.endHz - partial.startHz) * glide;
            phase += 2 * std::numbers::pi * frequency / sampleRate;
            samples[index] +=
                float(partial.amplitude * std::exp(-t / partial.decaySeconds) * std::sin(phase));
        }
    }
    // A 2 ms rise and a 10 ms fade keep the edges free of clicks.
    const int rise = sampleRate / 500;
    const int fade = sampleRate / 100;
    for (int index = 0; index < count; ++index) {
        const double in = std::min(1.0, double(index) / rise);
        const double out = std::min(1.0, double(count - 1 - index) / fade);
        samples[index] *= float(in * out);
    }
    const float loudest = std::abs(*std::max_element(
        samples.cbegin(), samples.cend(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
    for (float& sample : samples) {
        sample = float(sample / loudest * peak);
    }
    return samples;
}

void write(const QVector<float>& samples, const QString& path)
{
    if (!sndfileFunctions().loaded) {
        throw FileError(FileError::Operation::write, path,
                        QStringLiteral("libsndfile.so.1 cannot be loaded"));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw FileError(FileError::Operation::write, path, file.errorString());
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sound = sndfileFunctions().openFd(file.handle(), SFM_WRITE, &info, SF_FALSE);
    if (!sound) {
        throw FileError(FileError::Operation::write, path,
                        QString::fromUtf8(sndfileFunctions().strerror(nullptr)));
    }
    const sf_count_t written = sndfileFunctions().writefFloat(sound, samples.constData(), samples.size());
    sndfileFunctions().close(sound);
    if (written != samples.size() || !file.commit()) {
        throw FileError(FileError::Operation::write, path, file.errorString());
    }
}
} // namespace

namespace EventSoundFiles {

QString defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/lumo/sounds");
}

QString ensure(EventSound sound, const QString& folder)
{
    const Recipe soundRecipe = recipe(sound);
    // Raise the number whenever a recipe changes, so that caches holding the old sound write the new one.
    const QString path = QStringLiteral("%1/%2-1.wav").arg(folder, QLatin1String(soundRecipe.name));
    if (QFileInfo(path).isFile()) {
        return path;
    }
    if (!QDir().mkpath(folder)) {
        throw FileError(FileError::Operation::create, folder, QStringLiteral("the folder cannot be created"));
    }
    write(synthesise(soundRecipe), path);
    return path;
}

} // namespace EventSoundFiles
