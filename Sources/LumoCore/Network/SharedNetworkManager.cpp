#include "Network/SharedNetworkManager.h"

#include "Network/LowDelayNetworkManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

QNetworkAccessManager& sharedNetworkManager()
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new LowDelayNetworkManager(QCoreApplication::instance());
    }
    return *manager;
}
