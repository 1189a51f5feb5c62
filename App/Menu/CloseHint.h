#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class Application;
class LumoTrayIcon;
class WindowRouter;

// Tells the user, the first time they close the main window, that Lumo goes on running for the dictation key
// and how to quit it. That it was told is kept in the user defaults, so later closes pass quietly.
//
// With a tray, the tray icon says it as a notification, next to where Lumo still shows. Without one nothing
// of Lumo is left on screen once the window is gone, so a small message box says it as the window goes: a
// note at the next opening would come only after the user had wondered where Lumo went.
class CloseHint : public QObject {
    Q_OBJECT
public:
    CloseHint(Application& app, WindowRouter& router, LumoTrayIcon& tray, QObject* parent = nullptr);

    static QString text();
    // The message box of a close without a tray, while it is open.
    QMessageBox* messageBox() const { return m_box; }

private:
    void tell();

    Application& m_app;
    LumoTrayIcon& m_tray;
    QPointer<QMessageBox> m_box;
};
