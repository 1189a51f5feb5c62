#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QColor;
class QImage;
class QProcess;

// The headless sway of the test services (scripts/lib/services.sh), which tests reach by the full paths
// in LUMO_TEST_WAYLAND_DISPLAY and LUMO_TEST_SWAYSOCK, and the tools that act on it as a user or another
// program would: swaymsg, wl-copy, wl-paste. Every wait keeps this process's event loop running, so that
// this process can serve the clipboard while a tool reads it; each ends when the tool does, or at the
// test's own limit.
namespace TestSway {

QString display();
QString ipcSocket();
// Whether the services started sway (a missing compositor fails the test, it is never skipped).
bool isRunning();

// A tool's standard output, or none when it failed or did not end.
std::optional<QByteArray> run(const QString& program, const QStringList& arguments,
                              const QByteArray& input = {});
std::optional<QByteArray> swaymsg(const QStringList& arguments);
// Gives sway these `bindsym` lines as a configuration holds them; false, with a warning naming it, at the
// first line sway refuses.
bool bind(const QStringList& lines);
// Takes back the bindings of those lines (each by its options and keys).
bool unbind(const QStringList& lines);
// Adds the lines to sway's configuration file and reloads sway, as a user does; `unconfigure` takes them out
// and reloads again. A reload drops the bindings bind() gave.
bool configure(const QStringList& lines);
bool unconfigure(const QStringList& lines);

// The X display of sway's Xwayland (started by sway when the first X11 program connects); empty when sway
// does not say.
QString xwaylandDisplay();

// The app_id of the window that has the keyboard focus in sway's tree (the class for an X11 window of
// Xwayland); empty when none has.
QString focusedAppID();
// Where the window with the keyboard focus is in the outputs' layout; empty when none has it.
QRect focusedWindowRect();
// The size of the outputs' layout, as a pointer's absolute positions are given in.
QSize layoutSize();
// Gives the keyboard focus to the window of this app_id and waits until sway's tree says it has it.
bool focus(const QString& appID);

// What the output shows now, captured with grim (the compositor's screen capture); null when it failed.
QImage screenshot();
// What sway shows where no window or surface is: the test sway has no wallpaper, only its own grey.
QColor desktopColour();

// What the clipboard holds in this format (wl-paste); none when it does not offer it.
std::optional<QByteArray> paste(const QString& mimeType);
// The formats the clipboard offers (wl-paste --list-types).
QStringList pasteTypes();
// Makes wl-copy the clipboard's owner with this one format; it serves it until someone copies again.
bool copy(const QByteArray& data, const QString& mimeType);
// Starts that wl-copy and returns at once; the copy is made once the process has ended.
void startCopy(QProcess& process, const QByteArray& data, const QString& mimeType);

// A wl-copy that stays in the foreground as the clipboard's owner and serves it itself until someone copies
// again, so that a test can freeze it (an owner that does not answer) and let it go on. Ended when it goes,
// frozen or not.
class ForegroundCopy {
public:
    ForegroundCopy();
    ~ForegroundCopy();
    ForegroundCopy(const ForegroundCopy&) = delete;
    ForegroundCopy& operator=(const ForegroundCopy&) = delete;

    // False when the clipboard did not come to offer the format.
    bool start(const QByteArray& data, const QString& mimeType);
    bool freeze();
    bool thaw();

private:
    bool signal(int number);

    std::unique_ptr<QProcess> m_process;
};

} // namespace TestSway
