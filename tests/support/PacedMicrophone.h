#pragma once

#include <QByteArray>

#include <atomic>
#include <memory>
#include <mutex>

class QThread;

// The microphone as a sound card fills it: 20 ms of samples every 20 ms into the test's pipe source,
// silence unless the test queued audio. The pipe is kept small and whatever does not fit is dropped, so
// nothing old waits in it for the next recording. When it goes, the pipe is left as it was found.
class PacedMicrophone {
public:
    PacedMicrophone();
    ~PacedMicrophone();
    PacedMicrophone(const PacedMicrophone&) = delete;
    PacedMicrophone& operator=(const PacedMicrophone&) = delete;

    // 16-bit little-endian mono samples at 16 kHz, played after what is queued already.
    void play(const QByteArray& samples);

private:
    void run();

    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    QByteArray m_queued;
};
