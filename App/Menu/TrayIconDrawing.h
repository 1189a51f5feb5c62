#pragma once

#include <QIcon>
#include <QString>

// The tray icon's drawing, idle or recording: its name in the desktop's icon theme, and the copy bundled
// with the program, which the icon shows from the first moment. Only here, in the header, because the start
// shows the icon before the rest of the application is loaded.
namespace TrayIconDrawing {

inline QString name(bool recording)
{
    return recording ? QStringLiteral("dk.tesk.lumo-recording-symbolic")
                     : QStringLiteral("dk.tesk.lumo-symbolic");
}

inline QIcon bundled(bool recording)
{
    return QIcon(QStringLiteral(":/lumo/%1.svg").arg(name(recording)));
}

} // namespace TrayIconDrawing
