#pragma once

#include <QHash>
#include <QString>

// The keys of a desktop entry file's main group ("[Desktop Entry]") with their values as written, blanks at
// either end removed; later lines win, comments and other groups are skipped. Empty when the file cannot be
// read.
QHash<QString, QString> readDesktopEntryMainGroup(const QString& path);
