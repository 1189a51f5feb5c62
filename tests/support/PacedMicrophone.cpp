#include "PacedMicrophone.h"

#include "TestMicrophone.h"

#include <array>

#include <fcntl.h>
#include <unistd.h>

PacedMicrophone::PacedMicrophone()
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
}

PacedMicrophone::~PacedMicrophone()
{
    m_stop = true;
    m_thread->wait();
}

void PacedMicrophone::play(const QByteArray& samples)
{
    const std::lock_guard lock(m_mutex);
    m_queued += samples;
}

void PacedMicrophone::run()
{
    const int fd = ::open(TestMicrophone::fifo().toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) {
        return;
    }
    ::fcntl(fd, F_SETPIPE_SZ, 4096);
    while (!m_stop) {
        QByteArray chunk(chunkBytes, '\0');
        {
            const std::lock_guard lock(m_mutex);
            if (!m_queued.isEmpty()) {
                chunk = m_queued.left(chunkBytes).leftJustified(chunkBytes, '\0');
                m_queued.remove(0, chunkBytes);
            }
        }
        [[maybe_unused]] const ssize_t written = ::write(fd, chunk.constData(), chunk.size());
        QThread::msleep(20);
    }
    // Leaves nothing behind for the next test that records: the pipe gets its usual size back, and the
    // silence the sound server has not read (it stops reading once nobody records) is taken out.
    ::fcntl(fd, F_SETPIPE_SZ, 65536);
    const int reader = ::open(TestMicrophone::fifo().toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    std::array<char, 4096> buffer;
    while (reader >= 0 && ::read(reader, buffer.data(), buffer.size()) > 0) {
    }
    ::close(reader);
    ::close(fd);
}
