#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>

// Keeps one running instance per login session through a well-known name on the session bus. The first start
// owns the name; a later start asks the owner to show itself (or to do what its command line asked) and
// leaves. Two instances would each listen for the dictation key and paste every dictation twice. The same
// calls let a desktop's key binding drive the running instance.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "dk.tesk.lumo.Application")
public:
    enum class Role {
        primary,   // this process owns the name
        secondary, // another process owns it
        noBus,     // there is no session bus: nobody can be asked, so this process runs on its own
    };

    explicit SingleInstance(QString busName, QObject* parent = nullptr);

    // Registers this object and asks for the name, without queueing for it.
    Role claim();
    enum class CallResult {
        done,
        notRunning, // nobody owns the name
        noBus,      // there is no session bus to ask on: problem() says why
        failed,     // the owner did not answer or refused: problem() says why
    };
    // Calls `method` of the owner of the name (one of the slots below); needs no claim() first.
    CallResult callPrimary(const QString& method, const QVariantList& arguments = {});
    const QString& problem() const { return m_problem; }

public Q_SLOTS:
    // Called over the bus by a later start or a desktop's key binding.
    Q_SCRIPTABLE void Activate();
    // `section` is a settings page's name, or empty for the page last shown.
    Q_SCRIPTABLE void ShowSettings(const QString& section);
    Q_SCRIPTABLE void ShowDiagnostics();
    Q_SCRIPTABLE void Quit();
    // `action` is press, release, toggle or cancel; anything else is refused with an error reply.
    Q_SCRIPTABLE void Dictation(const QString& action, const QDBusMessage& message);

Q_SIGNALS:
    void activationRequested();
    void settingsRequested(const QString& section);
    void diagnosticsRequested();
    void quitRequested();
    void dictationRequested(const QString& action);

private:
    QString m_busName;
    QString m_problem;
};
