#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Keeps what could not be read before anything is written over it: a file beside the original, named
// "<name>-damaged-<UTC stamp>.<suffix>" ("lumo.conf" gives "lumo-damaged-20260312T101500Z.conf"), with "-2",
// "-3" ... added when that name is taken. Nothing is ever replaced, not even an earlier copy.
namespace DamagedCopy {
// Writes `contents` to a new file (0600) beside `originalPath` and answers its path. Throws FileError.
QString write(const QString& originalPath, const QByteArray& contents);
// Renames the file at `originalPath` to such a name, keeping its mode, and answers the new path. Throws
// FileError.
QString move(const QString& originalPath);
// A copy beside `originalPath` that holds exactly `contents`, if one was kept before (in this run or an
// earlier one), so that the same damage is kept and reported once.
std::optional<QString> existingCopy(const QString& originalPath, const QByteArray& contents);
} // namespace DamagedCopy
