#pragma once

#include <QProcess>
#include <QString>

// The bare paste's clipboard, owned by a process of its own (lumo-bare-clipboard) that does nothing else:
// a benchmark that served the clipboard itself would hand the text over only when its own waits let it.
class BareClipboardOwner {
public:
    BareClipboardOwner() = default;
    // Ends the process.
    ~BareClipboardOwner();
    BareClipboardOwner(const BareClipboardOwner&) = delete;
    BareClipboardOwner& operator=(const BareClipboardOwner&) = delete;

    // False when the program did not start.
    bool start();
    // Makes the process the clipboard's owner with `text` (one line); returns once it owns it, false when it
    // did not get there.
    bool setText(const QString& text);

private:
    QProcess m_process;
};
