#include "PacedSoundSource.h"

#include "TestMicrophone.h"

#include <cstdio>

namespace {
const QString clockSink = QStringLiteral("lumo_bench_clock");
const QString pacedSource = QStringLiteral("lumo_bench_paced");
constexpr int limitMs = 60000;

std::optional<QString> pactl(const QStringList& arguments)
{
    return TestMicrophone::pactl(arguments);
}
} // namespace

PacedSoundSource::PacedSoundSource()
{
    m_ready = setUp();
}

bool PacedSoundSource::setUp()
{
    m_previousDefault = pactl({QStringLiteral("get-default-source")}).value_or(QString());
    const std::optional<QString> sink =
        pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
               QStringLiteral("sink_name=") + clockSink});
    if (!sink) {
        std::fprintf(stderr, "PacedSoundSource: no null sink\n");
        return false;
    }
    m_modules.append(*sink);
    // A client that keeps the sink rendering in 10 ms steps, so its monitor delivers in real time.
    m_player.setStandardInputFile(QStringLiteral("/dev/zero"));
    m_player.start(QStringLiteral("pacat"),
                   {QStringLiteral("--playback"), QStringLiteral("--device=") + clockSink,
                    QStringLiteral("--latency-msec=10"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--rate=16000"), QStringLiteral("--channels=1")});
    if (!m_player.waitForStarted(limitMs)) {
        std::fprintf(stderr, "PacedSoundSource: pacat did not start\n");
        return false;
    }
    const std::optional<QString> remap = pactl(
        {QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
         QStringLiteral("source_name=") + pacedSource,
         QStringLiteral("master=") + clockSink + QStringLiteral(".monitor"), QStringLiteral("channels=1"),
         QStringLiteral("channel_map=mono"), QStringLiteral("master_channel_map=front-left"),
         QStringLiteral("rate=16000"), QStringLiteral("format=s16le")});
    if (!remap) {
        std::fprintf(stderr, "PacedSoundSource: no remapped source\n");
        return false;
    }
    m_modules.append(*remap);
    return pactl({QStringLiteral("set-default-source"), pacedSource}).has_value();
}

PacedSoundSource::~PacedSoundSource()
{
    if (!m_previousDefault.isEmpty()) {
        pactl({QStringLiteral("set-default-source"), m_previousDefault});
    }
    if (m_player.state() != QProcess::NotRunning) {
        m_player.terminate();
        m_player.waitForFinished(limitMs);
    }
    for (auto module = m_modules.crbegin(); module != m_modules.crend(); ++module) {
        pactl({QStringLiteral("unload-module"), *module});
    }
}
