#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The names that installed applications give themselves in their desktop entries (the .desktop files under
// the XDG data folders' applications/), looked up by window class: the entry whose StartupWMClass equals
// the class, else the entry whose file name (without .desktop) equals it regardless of case. Entries in
// earlier data folders ($XDG_DATA_HOME first) hide those of the same name in later ones, as the desktop's
// menus do. The index is read once and read again when a folder changes.
class DesktopEntryNames {
public:
    std::optional<QString> nameForWindowClass(const QString& windowClass);

private:
    struct Index {
        QHash<QString, QString> byStartupClass;
        QHash<QString, QString> byLowerCaseFileName;
    };

    void refreshIfStale();
    static QStringList applicationFolders();
    static QHash<QString, QDateTime> folderStamps(const QStringList& folders);

    QHash<QString, QDateTime> m_stamps;
    Index m_index;
    bool m_loaded = false;
};
