#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

// The catalogue of symbols every window draws, by symbol name ("hammer.fill", "cloud", ...). The symbols are
// single-colour SVG drawings shipped as resources and drawn in whatever colour the caller gives.
class KMSymbols {
public:
    KMSymbols() = delete;

    static bool contains(const QString& name);
    // Draws the symbol fitted into rect; an unknown name draws nothing.
    static void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);
    // The symbol as an icon in one colour, drawn at the sizes buttons and trays ask for.
    static QIcon icon(const QString& name, const QColor& color);
    // What a mode's symbol name draws as: the symbol itself, or a plain circle for a name this catalogue
    // does not have (a record written by another version, a name typed into the file).
    static QString modeSymbol(const QString& symbolName);
};
