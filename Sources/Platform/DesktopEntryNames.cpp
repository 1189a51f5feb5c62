#include "Platform/DesktopEntryNames.h"

#include "Platform/DesktopEntryFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

namespace {
struct DesktopEntry {
    bool isApplication = false;
    bool hidden = false;
    QString startupClass;
    QString name;
};

QString unescaped(QString value)
{
    static const QList<std::pair<QString, QString>> escapes{{QStringLiteral("\\s"), QStringLiteral(" ")},
                                                            {QStringLiteral("\\n"), QStringLiteral(" ")},
                                                            {QStringLiteral("\\t"), QStringLiteral(" ")},
                                                            {QStringLiteral("\\r"), QString()},
                                                            {QStringLiteral("\\\\"), QStringLiteral("\\")}};
    for (const auto& [escape, replacement] : escapes) {
        value.replace(escape, replacement);
    }
    return value.trimmed();
}

// The Name keys to try, most specific first: Name[de_DE], Name[de], Name.
QStringList nameKeys()
{
    const QString locale = QLocale::system().name();
    return {QStringLiteral("Name[%1]").arg(locale),
            QStringLiteral("Name[%1]").arg(locale.section(u'_', 0, 0)), QStringLiteral("Name")};
}

DesktopEntry readEntry(const QString& path, const QStringList& wantedNames)
{
    QHash<QString, QString> values = readDesktopEntryMainGroup(path);
    for (QString& value : values) {
        value = unescaped(value);
    }
    DesktopEntry entry;
    entry.isApplication = values.value(QStringLiteral("Type")) == QLatin1String("Application");
    entry.hidden = values.value(QStringLiteral("Hidden")) == QLatin1String("true");
    entry.startupClass = values.value(QStringLiteral("StartupWMClass"));
    for (const QString& key : wantedNames) {
        if (!values.value(key).isEmpty()) {
            entry.name = values.value(key);
            break;
        }
    }
    return entry;
}
} // namespace

std::optional<QString> DesktopEntryNames::nameForWindowClass(const QString& windowClass)
{
    refreshIfStale();
    if (const auto found = m_index.byStartupClass.constFind(windowClass);
        found != m_index.byStartupClass.constEnd()) {
        return *found;
    }
    if (const auto found = m_index.byLowerCaseFileName.constFind(windowClass.toLower());
        found != m_index.byLowerCaseFileName.constEnd()) {
        return *found;
    }
    return std::nullopt;
}

QStringList DesktopEntryNames::applicationFolders()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) {
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) {
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    }
    QStringList folders{dataHome};
    folders += dataDirs.split(u':', Qt::SkipEmptyParts);
    for (QString& folder : folders) {
        folder = QDir::cleanPath(folder + QStringLiteral("/applications"));
    }
    folders.removeDuplicates();
    return folders;
}

// A folder's modification time changes when an entry is added, removed or replaced in it.
QHash<QString, QDateTime> DesktopEntryNames::folderStamps(const QStringList& folders)
{
    QHash<QString, QDateTime> stamps;
    for (const QString& folder : folders) {
        stamps.insert(folder, QFileInfo(folder).lastModified());
        QDirIterator subfolders(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (subfolders.hasNext()) {
            stamps.insert(subfolders.next(), subfolders.fileInfo().lastModified());
        }
    }
    return stamps;
}

void DesktopEntryNames::refreshIfStale()
{
    const QStringList folders = applicationFolders();
    QHash<QString, QDateTime> stamps = folderStamps(folders);
    if (m_loaded && stamps == m_stamps) {
        return;
    }
    m_stamps = std::move(stamps);
    m_loaded = true;
    m_index = {};
    const QStringList wantedNames = nameKeys();
    QSet<QString> seenIds;
    for (const QString& folder : folders) {
        QStringList paths;
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            paths.append(files.next());
        }
        // Directory order differs between file systems; of two entries claiming one class, the first by
        // name wins everywhere.
        paths.sort();
        for (const QString& path : std::as_const(paths)) {
            // The desktop file id: the path below applications/ with '/' turned into '-'.
            QString id = QDir(folder).relativeFilePath(path);
            id.replace(u'/', u'-');
            if (seenIds.contains(id)) {
                continue;
            }
            seenIds.insert(id);
            const DesktopEntry entry = readEntry(path, wantedNames);
            if (!entry.isApplication || entry.hidden || entry.name.isEmpty()) {
                continue;
            }
            if (!entry.startupClass.isEmpty() && !m_index.byStartupClass.contains(entry.startupClass)) {
                m_index.byStartupClass.insert(entry.startupClass, entry.name);
            }
            const QString fileName = id.chopped(int(qstrlen(".desktop"))).toLower();
            if (!m_index.byLowerCaseFileName.contains(fileName)) {
                m_index.byLowerCaseFileName.insert(fileName, entry.name);
            }
        }
    }
}
