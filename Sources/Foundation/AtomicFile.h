#pragma once

#include <QByteArrayView>
#include <QString>

#include <initializer_list>
#include <optional>

// Replaces a file in one step: the bytes go to a new file under a unique name in the same folder, which is
// then renamed over the old one, so a reader sees the old contents or the new ones, never a part. The file is
// readable by its owner only (0600) before its first byte is written. Every write is checked, so a full disk
// fails the call and never puts a short file in the old one's place. A path that is a symbolic link keeps
// being one: the file it names is replaced, in that file's folder.
namespace AtomicFile {
// A durable write whose new contents are in place, where every reader sees them, but whose folder could not
// be flushed to the disk: that the rename survives a power cut is not confirmed.
struct DurabilityUnconfirmed {
    QString folder;
    // The file system's reason.
    QString reason;

    // "the folder \"<folder>\" could not be flushed to the disk: <reason>".
    QString description() const;
};

// Writes the pieces one after the other. Throws FileError (write) when a step fails; the new file is then
// removed and the old one, if any, is left as it was.
//
// The bytes are not forced to the disk before the rename. That keeps a write at the cost of the copy into
// the page cache, which suits files that only live until the next step of a dictation; what a power cut
// right after it leaves behind is up to the file system.
void write(const QString& path, std::initializer_list<QByteArrayView> pieces);

// The same for a file that holds what the user keeps (settings, the history): the new file is also flushed
// to the disk before the rename (a file system that finds no room only then fails it there), so that neither
// a full disk nor a power cut can leave less than the old file or the new one in its place; and after the
// rename its folder is flushed too, so that the rename itself is on the disk when the call returns and a
// power cut cannot bring the old file back. Throws FileError (write), leaving the old file as it was, when a
// step up to the rename fails. A folder that cannot be flushed after the rename fails nothing: the new
// contents are in place, and the answer says only that their durability is not confirmed.
[[nodiscard]] std::optional<DurabilityUnconfirmed> writeDurably(const QString& path,
                                                                std::initializer_list<QByteArrayView> pieces);
} // namespace AtomicFile
