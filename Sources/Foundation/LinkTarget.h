#pragma once

#include <QString>

// The file a path names once the symbolic link it is, and each link that names in turn, are followed: what a
// program that replaces the file (renaming a new one over it) must replace, so that a user's link (a
// preferences file kept in a dotfiles folder) stays a link. The path itself when it is no link; the last
// link's target when that does not exist yet. Throws FileError (read) when the links go round in a loop.
namespace LinkTarget {
QString resolve(const QString& path);
} // namespace LinkTarget
