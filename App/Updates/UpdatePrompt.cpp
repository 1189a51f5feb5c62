#include "Updates/UpdatePrompt.h"

#include "Updates/UpdateChecker.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

UpdatePrompt::UpdatePrompt(UpdateChecker& updater, QObject* parent)
    : QObject(parent)
{
    connect(&updater, &UpdateChecker::userCheckFinished, this, &UpdatePrompt::show);
}

UpdatePrompt::~UpdatePrompt()
{
    delete m_message;
}

QMessageBox* UpdatePrompt::message() const
{
    return m_message;
}

void UpdatePrompt::show(const UpdateCheckResult& result)
{
    delete m_message;
    m_message = new QMessageBox;
    m_message->setAttribute(Qt::WA_DeleteOnClose);
    m_message->setTextFormat(Qt::PlainText);
    //: Title of the message that answers a check for updates
    m_message->setWindowTitle(tr("Software Update"));
    switch (result.kind) {
    case UpdateCheckResult::Kind::updateFound: {
        const UpdateItem item = *result.item;
        const QString version = item.displayVersion.isEmpty() ? item.version.toString() : item.displayVersion;
        //: A newer version was found; %1 is its version
        m_message->setText(tr("Lumo %1 is available").arg(version));
        //: Explains what the button does after a newer version was found
        m_message->setInformativeText(tr("The download page opens in your browser."));
        //: Button that opens the download page of a newer version
        QPushButton* open = m_message->addButton(tr("Open Download Page"), QMessageBox::AcceptRole);
        m_message->addButton(QMessageBox::Close);
        connect(open, &QPushButton::clicked, this,
                [page = item.downloadPage] { QDesktopServices::openUrl(page); });
        break;
    }
    case UpdateCheckResult::Kind::upToDate:
        //: A check for updates found nothing newer
        m_message->setText(tr("Lumo is up to date."));
        m_message->addButton(QMessageBox::Ok);
        break;
    case UpdateCheckResult::Kind::failed:
        //: A check for updates failed; the reason is in the log
        m_message->setText(tr("Lumo could not check for updates. Please try again later."));
        m_message->addButton(QMessageBox::Ok);
        break;
    case UpdateCheckResult::Kind::noFeed:
        //: Answer to "Check for Updates…" in a build that has no update feed of its own (the package)
        m_message->setText(tr("Lumo is updated by your package manager."));
        //: Explains where the updates of a packaged Lumo come from
        m_message->setInformativeText(
            tr("This copy of Lumo does not look for new versions itself: they come "
               "with the updates of your system, from your software centre or apt."));
        m_message->addButton(QMessageBox::Ok);
        break;
    }
    m_message->show();
    m_message->raise();
    m_message->activateWindow();
}
