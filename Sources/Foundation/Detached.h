#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Starts a task that nobody awaits. An exception that escapes it is logged with `what`, never dropped
// silently.
void startDetached(QCoro::Task<void> task, QString what);
