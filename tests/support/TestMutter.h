#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// GNOME's compositor, Debian's mutter, headless on a virtual monitor, its Wayland socket in a runtime folder
// of its own and its services on a session bus of its own: a Wayland desktop that offers programs neither
// layer surfaces, nor clipboard control, nor a virtual keyboard, and focuses every window it maps.
class TestMutter {
public:
    TestMutter() = default;
    // Ends mutter and its bus.
    ~TestMutter();
    TestMutter(const TestMutter&) = delete;
    TestMutter& operator=(const TestMutter&) = delete;

    // Starts it and waits until its socket is there; false when it ended or never got there.
    bool start();
    // Its Wayland socket, by its full path.
    QString display() const;

private:
    QTemporaryDir m_runtime;
    QProcess m_process;
};
