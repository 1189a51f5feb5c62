#include "Foundation/Graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

qsizetype count(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    while (finder.toNextBoundary() != -1) {
        ++characters;
    }
    return characters;
}

QString prefix(const QString& text, qsizetype limit)
{
    if (limit <= 0) {
        return {};
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    qsizetype end = 0;
    while (characters < limit && (end = finder.toNextBoundary()) != -1) {
        ++characters;
    }
    return end == -1 ? text : text.left(end);
}

} // namespace Graphemes
