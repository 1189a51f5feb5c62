// The bare tray icon that bench_AppStartup measures Lumo against: a Qt program that shows only a tray icon.
// It is a program of its own, linked with Qt Widgets alone, so that its start maps what any Qt tray program
// maps and none of the libraries the benchmark itself links.
#include <QApplication>
#include <QSystemTrayIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumo-bare-tray"));
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkCyan);
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.show();
    return QApplication::exec();
}
