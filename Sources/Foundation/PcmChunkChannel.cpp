#include "Foundation/PcmChunkChannel.h"

std::shared_ptr<PcmChunkChannel> PcmChunkChannel::create(qsizetype joinUpTo)
{
    return std::shared_ptr<PcmChunkChannel>(new PcmChunkChannel(joinUpTo));
}

PcmChunkChannel::PcmChunkChannel(qsizetype joinUpTo)
    : m_joinUpTo(joinUpTo)
{
}

void PcmChunkChannel::push(QByteArray chunk)
{
    if (chunk.isEmpty()) {
        return;
    }
    std::unique_lock lock(m_mutex);
    if (m_finished) {
        return;
    }
    m_queuedBytes += chunk.size();
    if (!m_chunks.empty() && m_chunks.back().size() + chunk.size() <= m_joinUpTo) {
        QByteArray& last = m_chunks.back();
        last.reserve(m_joinUpTo);
        last.append(chunk);
    } else {
        m_chunks.push_back(std::move(chunk));
    }
    wakeConsumer(lock);
}

void PcmChunkChannel::finish()
{
    std::unique_lock lock(m_mutex);
    m_finished = true;
    wakeConsumer(lock);
}

void PcmChunkChannel::fail(std::exception_ptr error)
{
    std::unique_lock lock(m_mutex);
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_error = std::move(error);
    wakeConsumer(lock);
}

void PcmChunkChannel::wakeConsumer(std::unique_lock<std::mutex>& lock)
{
    auto wakeup = std::exchange(m_wakeup, std::nullopt);
    lock.unlock();
    if (wakeup) {
        wakeup->resolve(true);
    }
}

QCoro::Task<std::optional<QByteArray>> PcmChunkChannel::next(CancellationToken token)
{
    for (;;) {
        Completion<bool> wakeup;
        {
            std::lock_guard lock(m_mutex);
            if (!m_chunks.empty()) {
                QByteArray chunk = std::move(m_chunks.front());
                m_chunks.pop_front();
                m_queuedBytes -= chunk.size();
                co_return chunk;
            }
            if (m_finished) {
                if (m_error) {
                    std::rethrow_exception(m_error);
                }
                co_return std::nullopt;
            }
            m_wakeup = wakeup;
        }
        co_await wakeup.wait(token);
    }
}

QCoro::Task<QByteArray> PcmChunkChannel::readAll(CancellationToken token)
{
    QByteArray all;
    {
        // Read at the end of a recording, the stream holds most of it already: one block of that size
        // rather than a series of ever larger ones, each copied and touched afresh.
        std::lock_guard lock(m_mutex);
        all.reserve(m_queuedBytes);
    }
    while (auto chunk = co_await next(token)) {
        all.append(*chunk);
    }
    co_return all;
}

QCoro::Task<QList<QByteArray>> PcmChunkChannel::readAllChunks(CancellationToken token)
{
    QList<QByteArray> all;
    for (;;) {
        Completion<bool> wakeup;
        {
            std::lock_guard lock(m_mutex);
            all.reserve(all.size() + qsizetype(m_chunks.size()));
            for (QByteArray& chunk : m_chunks) {
                all.append(std::move(chunk));
            }
            m_chunks.clear();
            m_queuedBytes = 0;
            if (m_finished) {
                if (m_error) {
                    std::rethrow_exception(m_error);
                }
                co_return all;
            }
            m_wakeup = wakeup;
        }
        co_await wakeup.wait(token);
    }
}
