// The bare tray icon that bench_AppStartup measures Lumo against: a Qt program that shows only a tray icon
// and, on a click, a popup window under it, made as Lumo's popup is made (a frameless window the window
// manager leaves alone) and holding what a tray menu holds: a title, a status line, a row of buttons, one
// main button and a row of links, in the desktop's font. Laying text out is part of what any tray menu costs
// the first time it opens, so the bare popup does it too. It is a program of its own, linked with Qt Widgets
// alone, so that its start maps what any Qt tray program maps and none of the libraries the benchmark itself
// links.
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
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
    auto* layout = new QVBoxLayout(&popup);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Bare"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addWidget(new QLabel(QStringLiteral("Hold the key and speak")));
    layout->addLayout(header);
    auto* choices = new QHBoxLayout;
    for (const char* choice : {"One", "Two", "Three", "Four"}) {
        choices->addWidget(new QPushButton(QString::fromLatin1(choice)));
    }
    layout->addLayout(choices);
    layout->addWidget(new QPushButton(QStringLiteral("Start")));
    auto* empty = new QLabel(QStringLiteral("Nothing here yet: what you say shows up here."));
    empty->setWordWrap(true);
    layout->addWidget(empty);
    auto* links = new QHBoxLayout;
    for (const char* link : {"Open", "Settings", "About", "Quit"}) {
        auto* button = new QPushButton(QString::fromLatin1(link));
        button->setFlat(true);
        links->addWidget(button);
    }
    layout->addLayout(links);
    popup.setFixedWidth(350);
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
