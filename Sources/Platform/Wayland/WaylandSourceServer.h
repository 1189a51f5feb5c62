#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <utility>

// The data of the clipboard sources a WaylandDataControl makes, served to the programs that read them on the
// connection's event thread (WaylandEventThread), never on the main thread: a reader may be this process's
// own main thread, waiting in a Qt field for the data it pastes. The main thread adds each source before it
// becomes the selection and removes it before destroying it; the source's listener calls send() and cancel()
// on the event thread.
//
// Each source has a serial of its own, which its signals carry: the address of a destroyed source may be
// taken by the next one while a signal about the old one is still on its way.
class WaylandSourceServer final : public QObject {
    Q_OBJECT
public:
    using Formats = QList<std::pair<QString, QByteArray>>;

    // `context`: an object of the event thread, where the writes to the readers work.
    explicit WaylandSourceServer(QObject* context, QObject* parent = nullptr);
    // Ends the writes still under way. The sources must have been removed and destroyed first.
    ~WaylandSourceServer() override;
    WaylandSourceServer(const WaylandSourceServer&) = delete;
    WaylandSourceServer& operator=(const WaylandSourceServer&) = delete;

    // Main thread.
    quint64 add(void* source, Formats formats);
    void remove(void* source);
    // Whether the compositor has let the source go (someone copied, or another source of ours replaced it),
    // as far as the event thread has handled its events (WaylandEventThread::drain).
    bool isCancelled(void* source) const;

    // Event thread. A program asks for the source's data in this format, through `fd`, which is ours to
    // close; the source is no longer the selection.
    void send(void* source, const QString& mimeType, int fd);
    void cancel(void* source);

Q_SIGNALS:
    // Emitted on the event thread (receivers on the main thread get them queued). A reader took every byte
    // of the source's data in this format before it closed its end: a reader that gave up waiting (its end
    // closed before the data came) never counts.
    void delivered(quint64 serial, const QString& mimeType);
    void cancelled(quint64 serial);

private:
    struct Source {
        quint64 serial = 0;
        Formats formats;
        bool cancelled = false;
    };

    mutable QMutex m_mutex;
    QHash<void*, Source> m_sources;
    quint64 m_lastSerial = 0;
    // The parent of the writes under way, on the event thread.
    QObject* m_writes;
};
