#pragma once

#include <QString>

// "Characters" as a user sees them: grapheme clusters, so an emoji or a letter with a combining accent is
// one.
namespace Graphemes {
qsizetype count(const QString& text);
// The first `limit` characters of `text`; the whole text when it is shorter.
QString prefix(const QString& text, qsizetype limit);
} // namespace Graphemes
