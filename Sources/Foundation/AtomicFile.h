#pragma once

#include <QByteArrayView>
#include <QString>

#include <initializer_list>

// Replaces a file in one step: the bytes go to a new file under a unique name in the same folder, which is
// then renamed over the old one, so a reader sees the old contents or the new ones, never a part. The file is
// readable by its owner only (0600) before its first byte is written.
//
// The bytes are not forced to the disk before the rename. That keeps a write at the cost of the copy into the
// page cache; what a power cut right after it leaves behind is up to the file system.
namespace AtomicFile {
// Writes the pieces one after the other. Throws FileError (write) when a step fails; the new file is then
// removed and the old one, if any, is left as it was.
void write(const QString& path, std::initializer_list<QByteArrayView> pieces);
} // namespace AtomicFile
