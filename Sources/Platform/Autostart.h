#pragma once

#include <QString>
#include <QStringList>

// Starting the application when the user logs in: a desktop entry in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart), which every XDG desktop runs at login. The folder is looked up on every
// call, and nothing is remembered: the file is the only truth, so a desktop's own startup-applications tool
// and this class always agree.
class Autostart {
public:
    // The entry that starts `executable` (an absolute path) under the file name `entryFileName`.
    explicit Autostart(QString executable, QString entryFileName = QStringLiteral("dk.tesk.lumo.desktop"));

    QString entryPath() const;

    // True when the entry exists and is neither hidden nor switched off by the desktop's own tool.
    bool isEnabled() const;
    // Writes the entry (replacing one that was switched off) or removes it. Throws FileError.
    void setEnabled(bool enabled);

    // The Exec value that runs `arguments` as they stand: each argument quoted where the Desktop Entry
    // rules call for it, then escaped as a string value of the file.
    static QString execValue(const QStringList& arguments);

private:
    QString entryText() const;

    QString m_executable;
    QString m_entryFileName;
};
