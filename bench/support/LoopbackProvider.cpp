#include "LoopbackProvider.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cstdio>

LoopbackProvider::LoopbackProvider(const QString& transcript)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("python3"), {QStringLiteral(LUMO_BENCH_PROVIDER_SCRIPT), transcript});
    if (!m_process.waitForStarted(60000)) {
        std::fprintf(stderr, "LoopbackProvider: python3 did not start\n");
        return;
    }
    while (m_port == 0 && m_process.waitForReadyRead(60000)) {
        readLines();
    }
    if (m_port == 0) {
        std::fprintf(stderr, "LoopbackProvider: the script did not say its port\n");
    }
}

LoopbackProvider::~LoopbackProvider()
{
    m_process.kill();
    m_process.waitForFinished(60000);
}

QUrl LoopbackProvider::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

const QList<LoopbackProvider::Request>& LoopbackProvider::requests()
{
    readLines();
    return m_requests;
}

bool LoopbackProvider::waitForRequests(qsizetype count, int limitMs)
{
    return QTest::qWaitFor([&] { return requests().size() >= count; }, limitMs);
}

void LoopbackProvider::readLines()
{
    m_pending += m_process.readAllStandardOutput();
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QJsonObject line = QJsonDocument::fromJson(m_pending.left(end)).object();
        m_pending.remove(0, end + 1);
        if (line.contains(QStringLiteral("port"))) {
            m_port = quint16(line.value(QStringLiteral("port")).toInt());
            continue;
        }
        m_requests.append(Request{
            line.value(QStringLiteral("path")).toString(), line.value(QStringLiteral("bytes")).toInteger(),
            line.value(QStringLiteral("first")).toInteger(), line.value(QStringLiteral("all")).toInteger(),
            line.value(QStringLiteral("answered")).toInteger()});
    }
}
