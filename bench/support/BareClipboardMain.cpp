// The clipboard owner of bench_ReleaseToPaste's bare paste: a Qt program that claims the clipboard with each
// line of text it reads on standard input (BareClipboard::setText) and answers "ok" once it owns it. Its
// event loop has nothing else to do, so it hands the text over the moment the target asks for it, as Lumo, a
// process of its own, does. Ends when its input does.
#include "BareClipboard.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstring>

#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumo-bare-clipboard"));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QApplication::quit();
            return;
        }
        pending.append(buffer, count);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const bool owned = BareClipboard::setText(QString::fromUtf8(pending.left(end)));
            pending.remove(0, end + 1);
            const char* answer = owned ? "ok\n" : "failed\n";
            if (::write(STDOUT_FILENO, answer, std::strlen(answer)) < 0) {
                QApplication::quit();
            }
        }
    });
    return QApplication::exec();
}
