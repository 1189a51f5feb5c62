#pragma once

#include "Foundation/CancellationToken.h"
#include "Foundation/Completion.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

// A finite, read-once stream of byte chunks. Producers on any thread push, finish or fail it without ever
// blocking (the queue is unbounded: a dictation is at most minutes of 32 kB/s); one coroutine on the main
// thread reads it chunk by chunk.
class PcmChunkChannel {
public:
    // With `joinUpTo`, a pushed chunk that nobody has taken yet grows by the next ones up to that many bytes:
    // a reader who keeps up gets every chunk as it comes, and one who reads later gets fewer, larger ones.
    static std::shared_ptr<PcmChunkChannel> create(qsizetype joinUpTo = 0);

    void push(QByteArray chunk);
    void finish();
    void fail(std::exception_ptr error);

    // The next chunk, or none once the stream has finished; throws the producer's failure.
    [[nodiscard]] QCoro::Task<std::optional<QByteArray>> next(CancellationToken token = {});
    // Every remaining chunk, concatenated.
    [[nodiscard]] QCoro::Task<QByteArray> readAll(CancellationToken token = {});
    // Every remaining chunk as it is, taken in one go each time the producer has pushed: a stream that has
    // already ended costs one step, however many chunks it holds.
    [[nodiscard]] QCoro::Task<QList<QByteArray>> readAllChunks(CancellationToken token = {});

private:
    explicit PcmChunkChannel(qsizetype joinUpTo);
    void wakeConsumer(std::unique_lock<std::mutex>& lock);

    const qsizetype m_joinUpTo;
    std::mutex m_mutex;
    std::deque<QByteArray> m_chunks;
    qsizetype m_queuedBytes = 0;
    bool m_finished = false;
    std::exception_ptr m_error;
    std::optional<Completion<bool>> m_wakeup;
};
