// The bare tray icon that bench_AppStartup measures Lumo against: a Qt program that shows only a tray icon
// and, on a click, a popup window under it, made as Lumo's popup is made (a frameless window the window
// manager leaves alone). It is a program of its own, linked with Qt Widgets alone, so that its start maps
// what any Qt tray program maps and none of the libraries the benchmark itself links.
#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumo-bare-tray"));
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkCyan);
    QSystemTrayIcon icon{QIcon(pixmap)};
    QWidget popup(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    popup.resize(350, 500);
    QObject::connect(&icon, &QSystemTrayIcon::activated, &popup,
                     [&](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger) {
                             popup.move(icon.geometry().bottomLeft());
                             popup.setVisible(!popup.isVisible());
                         }
                     });
    icon.show();
    return QApplication::exec();
}
