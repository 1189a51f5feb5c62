#pragma once

#include <QString>

#include <optional>

// The file a path names once the symbolic link it is, and each link that names in turn, are followed: what a
// program that replaces the file (renaming a new one over it) must replace, so that a user's link (a
// preferences file kept in a dotfiles folder) stays a link. The path itself when it is no link; the last
// link's target when that does not exist yet. Throws FileError (read) when the links go round in a loop.
namespace LinkTarget {
QString resolve(const QString& path);

// Why `path` leads nowhere, when a symbolic link on the way to it (the file itself or one of its folders)
// names nothing that exists or goes round in a loop: a dotfiles folder that is not mounted yet, say. Such a
// path is out of reach, not missing: what it leads to may well be there later. None when every link on the
// way leads somewhere, whether or not the file itself exists.
std::optional<QString> brokenLink(const QString& path);
} // namespace LinkTarget
