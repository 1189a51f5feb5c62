#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary folder of shell-script executables that stand in for real tools.
class FakeExecutables {
public:
    FakeExecutables();

    const QString& path() const { return m_path; }
    // Writes `name` as a /bin/sh script with `body` after the #! line and makes it executable; returns its
    // path.
    QString write(const QString& name, const QByteArray& body, bool executable = true) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};
