#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>

class QSocketNotifier;

// Hands data to another program through the write end of a pipe it gave us, as the clipboard protocols
// do: writes what the pipe takes without ever blocking the event loop, closes the pipe when all is written
// (the reader's end of file) and then deletes itself. A reader that stops reading is given up on after
// `giveUpMs`, so that its pipe is not held open for ever. A reader that closed its end ends the write too;
// that never raises SIGPIPE. Works on the thread of its parent.
class PipeWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int giveUpMs = 10'000;

    // Called once the write has ended: `complete` when every byte went into the pipe before the reader
    // closed its end (a reader that gave up before the data came never counts).
    using Finished = std::function<void(bool complete)>;

    // Takes ownership of `fd`.
    static void start(int fd, QByteArray data, QObject* parent, Finished finished = {});

private:
    PipeWriter(int fd, QByteArray data, QObject* parent, Finished finished);
    ~PipeWriter() override;

    void writeSome();
    void finish();

    int m_fd;
    QByteArray m_data;
    Finished m_finished;
    qsizetype m_written = 0;
    QSocketNotifier* m_notifier;
    QTimer m_giveUp;
};
