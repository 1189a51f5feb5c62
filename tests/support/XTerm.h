#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

// A stock xterm on the test's X display, or another one such as the Xwayland of the test's sway (none of our
// resources, so it pastes only as it comes) in a UTF-8 locale, running a recorder in place of a shell: the
// terminal in raw mode, and every byte the terminal hands its program kept in a file. With `bracketedPaste`
// the recorder first asks the terminal to mark pastes, as a modern shell does; without, it is like a shell
// that reads a pasted line feed as Enter.
class XTerm {
public:
    // `display`: the X display; empty for the test's own (DISPLAY).
    explicit XTerm(bool bracketedPaste, const QString& display = {});
    // Ends the process.
    ~XTerm();
    XTerm(const XTerm&) = delete;
    XTerm& operator=(const XTerm&) = delete;

    // Starts it and waits until its recorder runs and its window has the keyboard focus; false when it did
    // not get there within the test's limit.
    bool start();
    // The bytes the terminal has handed its program so far.
    QByteArray received() const;

private:
    bool m_bracketedPaste;
    QProcessEnvironment m_environment;
    QTemporaryDir m_folder;
    QProcess m_process;
};
