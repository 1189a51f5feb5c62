#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

class WaylandConnection;
class WaylandEventThread;
class WaylandSourceServer;

// The clipboard of a Wayland session, read and set without a window of ours and without the keyboard
// focus, through the compositor's clipboard-control protocol: `ext-data-control-v1` where the compositor
// offers it, else the wlroots one (`zwlr_data_control_manager_v1`), which is what sway, Hyprland and KDE's
// compositor offer today. The two speak the same messages under different names. One object serves one
// selection: the clipboard, or the primary selection (the middle-click one, which the classic X terminals
// paste with Shift+Insert; the wlroots protocol carries it from its version 2 on).
//
// What this process puts on the clipboard it serves itself from memory for as long as it owns it, on the
// connection's event thread (WaylandSourceServer): a Qt field of this process that pastes it reads it
// synchronously on the main thread. Main thread only; the signals come from the event loop.
class WaylandDataControl : public QObject {
    Q_OBJECT
public:
    // Each MIME format of a clipboard with its data, in the owner's order.
    using Formats = QList<std::pair<QString, QByteArray>>;

    enum class Selection { clipboard, primary };

    explicit WaylandDataControl(WaylandConnection& connection, Selection selection = Selection::clipboard,
                                QObject* parent = nullptr);
    ~WaylandDataControl() override;

    // Whether the compositor lets this program at the clipboard at all.
    bool isAvailable() const { return m_protocol != nullptr; }
    // The protocol's interface name, for the diagnostics; empty when unavailable.
    QString protocolName() const;

    // Waits until the compositor has told of every copy made until now by anyone (it answers at once,
    // whoever owns the clipboard), a copy that took the clipboard from this process included. False when the
    // connection failed.
    bool catchUp();
    // The formats the clipboard offers as the compositor last told, under MIME types only (names like
    // UTF8_STRING that X11 programs offer through Xwayland are the same data again), once each.
    QStringList offeredTypes() const;
    // What this process put on the clipboard, while it still owns it as the compositor last told.
    std::optional<Formats> ownFormats() const;
    // Asks the clipboard's owner for its data in this format; the answer comes through the returned pipe
    // (non-blocking, to be closed by the caller) and ends when the owner closes its end. -1 when the
    // clipboard is empty or no pipe could be made.
    int receive(const QString& mimeType);
    // Makes this process the clipboard's owner, offering these formats. False when unavailable.
    bool set(const Formats& formats);
    // Empties the clipboard (only while this process owns it: nobody else's copy is ever thrown away).
    void clearOwn();
    // Whether this process still owns the clipboard, once the compositor has told of every copy made until
    // now by anyone.
    bool ownsClipboard();

    class Protocol;

Q_SIGNALS:
    // The clipboard holds something new (a copy by anyone, this process included) or was emptied.
    void selectionChanged();
    // Another program put something on the clipboard, or emptied it, while this process owned it.
    void ownershipLost();
    // A program read the data of the clipboard this process owns, in this format, to its end. A read given
    // up before the data came (the reader closed its end) is none.
    void dataDelivered(const QString& mimeType);

private:
    friend class Protocol;
    void handleOffer(void* offer, const QString& mimeType);
    void handleSelection(Selection selection, void* offer);
    void handleDelivered(quint64 serial, const QString& mimeType);
    void handleCancelled(quint64 serial);
    void handleFinished();
    void dropOffer(void* offer);
    void dropSelection();
    void dropOwnSource();

    WaylandConnection& m_connection;
    Selection m_which;
    std::unique_ptr<Protocol> m_protocol;
    WaylandEventThread* m_events = nullptr;
    std::unique_ptr<WaylandSourceServer> m_server;
    // The formats each offer announced so far, and the offer that is the clipboard now (null: empty).
    QHash<void*, QStringList> m_offers;
    void* m_selection = nullptr;
    void* m_ownSource = nullptr;
    quint64 m_ownSerial = 0;
    Formats m_served;
};
