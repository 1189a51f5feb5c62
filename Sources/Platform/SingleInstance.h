#pragma once

#include <QObject>
#include <QString>

// Keeps one running instance per login session through a well-known name on the session bus. The first start
// owns the name; a later start asks the owner to show itself and leaves. Two instances would each listen for
// the dictation key and paste every dictation twice.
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
    // Asks the owner of the name to show itself; false (with problem()) when it did not answer.
    bool activatePrimary();
    const QString& problem() const { return m_problem; }

public Q_SLOTS:
    // Called over the bus by a later start.
    Q_SCRIPTABLE void Activate();

Q_SIGNALS:
    void activationRequested();

private:
    QString m_busName;
    QString m_problem;
};
