#pragma once

#include <QCoro/QCoroTask>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

// The dictation key and the cancel key of a Wayland desktop through the desktop portal's global shortcuts
// (org.freedesktop.portal.GlobalShortcuts: GNOME 48 and later, KDE Plasma 6, Hyprland): the desktop owns
// the keys, asks the user once to confirm them, and tells which key it finally assigned.
//
// Press and release come as the hotkey's do: dictationPressed when the desktop says the dictation shortcut
// went down, dictationReleased when it came up, each once per press even if the desktop repeats itself;
// a session the desktop ends while the key is down counts as the release. Main thread only; the signals
// come from the event loop.
class PortalGlobalShortcuts : public QObject {
    Q_OBJECT
public:
    static inline const QString dictateID = QStringLiteral("dictate");
    static inline const QString cancelID = QStringLiteral("cancel");

    explicit PortalGlobalShortcuts(QObject* parent = nullptr);
    // Ends the session: the desktop lets the keys go.
    ~PortalGlobalShortcuts() override;

    // Whether the session bus has a portal that offers global shortcuts.
    [[nodiscard]] static QCoro::Task<bool> isOffered();

    // Opens a session and binds both shortcuts, suggesting these triggers (the portal's shortcut notation,
    // e.g. "LOGO+space"; empty: no suggestion). Replaces an earlier session. Throws PortalError; nothing is
    // bound then.
    [[nodiscard]] QCoro::Task<void> bind(QString dictateTrigger, QString cancelTrigger);
    void close();
    bool isBound() const { return !m_session.isEmpty(); }

    // The trigger the desktop assigned to a shortcut, as it describes it ("Press Super+Space"); empty when
    // it assigned none or did not say.
    QString trigger(const QString& shortcutID) const { return m_triggers.value(shortcutID); }

Q_SIGNALS:
    void dictationPressed();
    void dictationReleased();
    void cancelPressed();
    // The assigned triggers changed (the user changed them in the desktop's settings).
    void triggersChanged();
    // The desktop ended the session; the keys do nothing any more.
    void closed();

private Q_SLOTS:
    void handleActivated(const QDBusMessage& message);
    void handleDeactivated(const QDBusMessage& message);
    void handleShortcutsChanged(const QDBusMessage& message);
    void handleSessionClosed(const QDBusMessage& message);

private:
    [[nodiscard]] static QCoro::Task<void> bindIn(QPointer<PortalGlobalShortcuts> self, quint64 generation,
                                                  QString dictateTrigger, QString cancelTrigger);
    bool isCurrent(quint64 generation) const { return generation == m_generation; }
    bool isOurs(const QDBusMessage& message) const;
    void listen(bool on);
    void takeTriggers(const QVariant& shortcuts);
    void release();

    QString m_session;
    quint64 m_generation = 0;
    QHash<QString, QString> m_triggers;
    bool m_dictationDown = false;
};
