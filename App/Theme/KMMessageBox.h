#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// Message boxes in Lumo's look. Qt sizes a message box for its text alone, so a short question gets a box
// too narrow for the title the window manager draws above it, and the style's standard icon is drawn in the
// style's colours, not the theme's.
class KMMessageBox {
public:
    KMMessageBox() = delete;

    // A question with a symbol of the theme's catalogue in place of an icon, at least `minimumWidth()` wide.
    static QMessageBox* question(const QString& symbol, const QString& title, const QString& text,
                                 QWidget* parent);
    // Room for the title as the window manager shows it (with the application's name after it, in a bold
    // face, beside the title bar's buttons), and never narrower than a comfortable line of text.
    static int minimumWidth(const QString& title);
};
