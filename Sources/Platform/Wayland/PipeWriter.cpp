#include "Platform/Wayland/PipeWriter.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {
// write() on a pipe whose reader has gone raises SIGPIPE, which ends the process. It is blocked around the
// call, and one that the call raised is taken off the thread's pending set before it is unblocked again.
ssize_t writeWithoutSigpipe(int fd, const char* data, size_t size)
{
    sigset_t sigpipe;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    const bool wasPending = sigismember(&pendingBefore, SIGPIPE) == 1;
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &sigpipe, &previousMask);
    const ssize_t written = ::write(fd, data, size);
    const int writeError = errno;
    if (written < 0 && writeError == EPIPE && !wasPending) {
        const timespec noWait{0, 0};
        sigtimedwait(&sigpipe, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    errno = writeError;
    return written;
}
} // namespace

void PipeWriter::start(int fd, QByteArray data, QObject* parent, Finished finished)
{
    new PipeWriter(fd, std::move(data), parent, std::move(finished));
}

PipeWriter::PipeWriter(int fd, QByteArray data, QObject* parent, Finished finished)
    : QObject(parent)
    , m_fd(fd)
    , m_data(std::move(data))
    , m_finished(std::move(finished))
    , m_notifier(new QSocketNotifier(fd, QSocketNotifier::Write, this))
{
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    connect(m_notifier, &QSocketNotifier::activated, this, &PipeWriter::writeSome);
    m_giveUp.setSingleShot(true);
    connect(&m_giveUp, &QTimer::timeout, this, &PipeWriter::finish);
    m_giveUp.start(giveUpMs);
    writeSome();
}

PipeWriter::~PipeWriter()
{
    delete m_notifier;
    ::close(m_fd);
}

void PipeWriter::writeSome()
{
    while (m_written < m_data.size()) {
        const ssize_t written =
            writeWithoutSigpipe(m_fd, m_data.constData() + m_written, size_t(m_data.size() - m_written));
        if (written > 0) {
            m_written += written;
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            return;
        } else {
            break;
        }
    }
    finish();
}

void PipeWriter::finish()
{
    m_notifier->setEnabled(false);
    m_giveUp.stop();
    if (m_finished) {
        std::exchange(m_finished, nullptr)(m_written == m_data.size());
    }
    deleteLater();
}
