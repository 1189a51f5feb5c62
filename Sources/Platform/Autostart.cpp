#include "Platform/Autostart.h"

#include "Platform/DesktopEntryFile.h"

#include "Foundation/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Characters that make the Desktop Entry rules require an argument in double quotes.
bool needsQuotes(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return argument.isEmpty() ||
           std::any_of(argument.cbegin(), argument.cend(), [](QChar c) { return reserved.contains(c); });
}

QString quotedArgument(const QString& argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += u'\\';
        }
        quoted += c;
    }
    return needsQuotes(argument) ? u'"' + quoted + u'"' : quoted;
}

// The general escapes of a string value, applied to the Exec line after the quoting: the reader undoes
// them first.
QString escapedValue(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

Autostart::Autostart(QString executable, QString entryFileName)
    : m_executable(std::move(executable))
    , m_entryFileName(std::move(entryFileName))
{
}

QString Autostart::entryPath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + m_entryFileName;
}

bool Autostart::isEnabled() const
{
    const QString path = entryPath();
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    const QHash<QString, QString> values = readDesktopEntryMainGroup(path);
    return values.value(QStringLiteral("Hidden")) != QLatin1String("true") &&
           values.value(QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}

void Autostart::setEnabled(bool enabled)
{
    const QString path = entryPath();
    if (!enabled) {
        QFile file(path);
        if (file.exists() && !file.remove()) {
            throw FileError(FileError::Operation::remove, path, file.errorString());
        }
        return;
    }
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) {
        throw FileError(FileError::Operation::create, folder, QStringLiteral("cannot create the folder"));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        throw FileError(FileError::Operation::write, path, file.errorString());
    }
    file.write(entryText().toUtf8());
    if (!file.commit()) {
        throw FileError(FileError::Operation::write, path, file.errorString());
    }
}

QString Autostart::execValue(const QStringList& arguments)
{
    QStringList quoted;
    for (const QString& argument : arguments) {
        // A literal percent sign would otherwise start a field code.
        quoted.append(quotedArgument(argument).replace(u'%', QStringLiteral("%%")));
    }
    return escapedValue(quoted.join(u' '));
}

QString Autostart::entryText() const
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Lumo\n"
                          "Comment=Push-to-talk dictation\n"
                          "Exec=%1\n"
                          "Icon=dk.tesk.lumo\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execValue({m_executable}));
}
