#pragma once

#include <QByteArray>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

// The test microphone (TestMicrophone::fifo) as a sound card fills it: 20 ms of samples every 20 ms from a
// thread of its own, silence unless audio was queued with play(). The pipe is kept small and whatever does
// not fit is dropped, so nothing old waits in it for the next recording; the pipe is left as it was found.
class PacedMicrophone {
public:
    PacedMicrophone();
    ~PacedMicrophone();
    PacedMicrophone(const PacedMicrophone&) = delete;
    PacedMicrophone& operator=(const PacedMicrophone&) = delete;

    // Queues 16-bit mono samples at 16 kHz to be played after what is already queued.
    void play(const QByteArray& samples);

private:
    static constexpr qsizetype chunkBytes = 640;

    void run();

    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    QByteArray m_queued;
};
