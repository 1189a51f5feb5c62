#pragma once

#include "Platform/Wayland/ChordKeyboard.h"

#include <QCoro/QCoroTask>
#include <QDBusMessage>
#include <QObject>
#include <QPointer>
#include <QString>

// The paste chord through the desktop portal's remote-desktop keyboard (org.freedesktop.portal.RemoteDesktop:
// GNOME, KDE Plasma), for desktops without a virtual keyboard protocol. The desktop asks the user once to
// let Lumo control the keyboard; the restore token it hands back is kept in the keyring, so later starts
// are not asked again until the user revokes it.
//
// Keys are sent by keysym, so the desktop finds V on whatever layout the user types in. Main thread only.
class PortalRemoteDesktopKeyboard : public QObject, public ChordKeyboard {
    Q_OBJECT
public:
    static inline const QString tokenService = QStringLiteral("dk.tesk.lumo.remote-desktop");
    static inline const QString tokenAccount = QStringLiteral("restore-token");

    explicit PortalRemoteDesktopKeyboard(QObject* parent = nullptr);
    // Ends the session.
    ~PortalRemoteDesktopKeyboard() override;

    // Opens the session with the keyboard (the desktop may ask the user). Replaces an earlier session.
    // Throws PortalError; the keyboard is unavailable then. The keyring holding the token is asked off the
    // main thread; the call ends once the new token is kept, while the keyboard is available already.
    [[nodiscard]] QCoro::Task<void> start();
    void close();

    bool isAvailable() override { return !m_session.isEmpty(); }
    // Sends the chord's key presses and releases; they go out in order without waiting for the portal.
    bool type(PasteChord chord) override;

Q_SIGNALS:
    // The desktop ended the session (the user revoked it); no chord can be sent any more.
    void closed();

private Q_SLOTS:
    void handleSessionClosed(const QDBusMessage& message);

private:
    [[nodiscard]] static QCoro::Task<void> startIn(QPointer<PortalRemoteDesktopKeyboard> self,
                                                   quint64 generation);
    bool isCurrent(quint64 generation) const { return generation == m_generation; }
    void sendKeysym(quint32 keysym, bool pressed);

    QString m_session;
    quint64 m_generation = 0;
};
