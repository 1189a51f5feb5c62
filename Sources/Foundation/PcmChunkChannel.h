#pragma once

#include "Foundation/CancellationToken.h"
#include "Foundation/Completion.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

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
    static std::shared_ptr<PcmChunkChannel> create();

    void push(QByteArray chunk);
    void finish();
    void fail(std::exception_ptr error);

    // The next chunk, or none once the stream has finished; throws the producer's failure.
    [[nodiscard]] QCoro::Task<std::optional<QByteArray>> next(CancellationToken token = {});
    // Every remaining chunk, concatenated.
    [[nodiscard]] QCoro::Task<QByteArray> readAll(CancellationToken token = {});

private:
    PcmChunkChannel() = default;
    void wakeConsumer(std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::deque<QByteArray> m_chunks;
    qsizetype m_queuedBytes = 0;
    bool m_finished = false;
    std::exception_ptr m_error;
    std::optional<Completion<bool>> m_wakeup;
};
