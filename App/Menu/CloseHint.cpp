#include "Menu/CloseHint.h"

#include "Core/Application.h"
#include "Core/DiagnosticsLog.h"
#include "Menu/LumoTrayIcon.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Windows/WindowRouter.h"

#include "Platform/UserDefaults.h"

#include <QMessageBox>
#include <QSystemTrayIcon>

CloseHint::CloseHint(Application& app, WindowRouter& router, LumoTrayIcon& tray, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_tray(tray)
{
    connect(&router, &WindowRouter::mainWindowClosed, this, &CloseHint::tell);
}

QString CloseHint::text()
{
    //: Told once, when the main window is first closed
    return tr("Lumo keeps running so that the dictation key works. To quit, choose Quit in Lumo's menu or "
              "press Ctrl+Q in its window.");
}

void CloseHint::tell()
{
    UserDefaults& defaults = UserDefaults::standard();
    if (!defaults.boolean(LumoDefaultsKeys::closeHintShown()).value_or(false)) {
        defaults.setBoolean(LumoDefaultsKeys::closeHintShown(), true);
        if (LumoTrayIcon::isTrayAvailable()) {
            m_app.log().log(QStringLiteral("Told the user in a tray notification that Lumo keeps running"));
            m_tray.icon().showMessage(QStringLiteral("Lumo"), text(), QSystemTrayIcon::Information);
        } else {
            m_app.log().log(QStringLiteral("Told the user in a message box that Lumo keeps running"));
            //: Title of the message box told once, when the main window is first closed
            m_box =
                new QMessageBox(QMessageBox::Information, tr("Lumo keeps running"), text(), QMessageBox::Ok);
            m_box->setAttribute(Qt::WA_DeleteOnClose);
            m_box->setObjectName(QStringLiteral("closeHint"));
            m_box->show();
        }
    }
    m_app.log().log(QStringLiteral("Main window closed; Lumo keeps running"));
}
